#pragma once

#include "core/scriptable.h"
#include "core/vector2.h"

#include <cstdint>
#include <tuple>

namespace Trel {

// What a collision listener learns of one contact.
struct Contact {
    // Always (0, 0): the step does not pass the manifold's normal on.
    Vector2 normal;
    int32_t otherId = 0;

    bool operator==(const Contact& other) const {
        return otherId == other.otherId && normal.x == other.normal.x && normal.y == other.normal.y;
    }
    bool operator<(const Contact& other) const {
        return std::tie(otherId, normal.x, normal.y) <
               std::tie(other.otherId, other.normal.x, other.normal.y);
    }
};

// One contact of a body with another entity's body, recorded by the
// collision step and kept by the body from its start to its end. The
// record keeps the script object its listeners receive, so one contact
// reaches them as one object however long it lasts.
struct ContactRecord : Contact, Scriptable {
    using Facts = Contact;

    explicit ContactRecord(const Contact& facts) : Contact(facts) {}

    // The run's collision event template: built on the first frame,
    // released at shutdown.
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();
};

} // namespace Trel
