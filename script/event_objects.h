#pragma once

#include "core/scriptable.h"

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

// Sends `eventName` through the table with `record`'s script object (made
// from `made` on first use) as the data. The object reads `facts` while the
// listeners run and nothing once they are done, also when a script keeps
// it; the record keeps it for its later events. `record` is not touched once
// a listener has run.
void DispatchRecordEvent(EventSystem& events, const std::string& eventName, Scriptable& record,
                         ScriptTemplate& made, const void* facts);

} // namespace Trel
