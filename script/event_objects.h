#pragma once

#include "script/script_object.h"

#include <string>

namespace Trel {

class EventSystem;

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

// Sends `eventName` through the table with a fresh update event carrying
// `dt`. The event object reads as gone once the dispatch returns, also to a
// script that kept it.
void DispatchUpdateEvent(EventSystem& events, const std::string& eventName, float dt);

} // namespace Trel
