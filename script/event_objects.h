#pragma once

#include "core/scriptable.h"

namespace Trel {

// The record behind the object that "onLogicUpdate" and "onFrameUpdate"
// listeners receive. It lives for one dispatch only.
class UpdateEvent : public Scriptable {
  public:
    explicit UpdateEvent(float seconds) : dt(seconds) {}

    float dt;

    // The run's update event template: built on the first frame, released at
    // shutdown.
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();
};

} // namespace Trel
