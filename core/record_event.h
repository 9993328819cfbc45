#pragma once

#include "core/scriptable.h"

#include <string>

namespace Trel {

class EventSystem;

// Sends `eventName` through the table with `record`'s script object (made
// from `made` on first use) as the data. The object reads `facts` while the
// listeners run and nothing once they are done, also when a script keeps
// it; the record keeps it for its later events. `record` is not touched once
// a listener has run. The scripting layer defines it; the components whose
// records these are need not know that layer.
void DispatchRecordEvent(EventSystem& events, const std::string& eventName, Scriptable& record,
                         ScriptTemplate& made, const void* facts);

} // namespace Trel
