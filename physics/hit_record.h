#pragma once

#include "core/scriptable.h"

#include <compare>
#include <cstdint>

namespace Trel {

// What a hit listener learns of one hit: whom it hit, and with which kinds
// of box on either side.
struct Hit {
    int32_t otherId = 0;
    int32_t myKind = 0;
    int32_t otherKind = 0;

    bool operator==(const Hit&) const = default;
    auto operator<=>(const Hit&) const = default;
};

// One hit of a manager's boxes on another manager's, kept from its start to
// its end with the script object its listeners receive. The record holds
// ids and kinds, not boxes, so a new animation frame with boxes of the same
// kinds goes on with the same hit.
struct HitRecord : Hit, Scriptable {
    using Facts = Hit;

    explicit HitRecord(const Hit& facts) : Hit(facts) {}

    // The run's hit event template: built on the first frame, released at
    // shutdown.
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();
};

} // namespace Trel
