#pragma once

#include "core/scriptable.h"
#include "platform/input_devices.h"

#include <array>

namespace Trel {

class Entity;

// A click record's state beyond the polled ones: the button that captured
// the entity went up while the cursor was away from it.
inline constexpr int ButtonReleasedOutside = 4;

// An entity's mouse record: what each mouse entry did to the entity, as its
// scripts read it. Only entities of the space "main" are ever pointed at.
class Clickable : public Scriptable {
  public:
    // The entity's record object: bound to the entity's cell, so it reaches
    // the record wherever the entity is kept. Needs an entered context.
    static v8::Local<v8::Object> ScriptObject(Entity& entity);
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();

    // ButtonState values, or ButtonReleasedOutside, per mouse entry.
    std::array<int, platform::mouseFlagCount> states{};
};

} // namespace Trel
