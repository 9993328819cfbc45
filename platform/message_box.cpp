/*
 * Routes yes-or-no questions to an answerer that replaces the window's box, and picks out software
 * renderers by name.
 */
#include "platform/message_box.h"

#include "platform/native_window.h"

#include <mutex>

namespace Trel::platform {

namespace {

std::mutex answererMutex;
YesNoAnswerer answerer;

} // namespace

Answer AskYesNo(NativeWindow& window, const std::string& caption, const std::string& text) {
    YesNoAnswerer current;
    {
        // The answerer is copied under the lock and called after it is released, so an answerer
        // may itself call SetYesNoAnswerer without deadlocking.
        std::lock_guard lock(answererMutex);
        current = answerer;
    }
    if (current)
        return current(caption, text) ? Answer::yes : Answer::no;
    return window.AskYesNo(caption, text);
}

YesNoAnswerer SetYesNoAnswerer(YesNoAnswerer next) {
    std::lock_guard lock(answererMutex);
    // After the swap, next holds the previous answerer.
    std::swap(answerer, next);
    return next;
}

bool IsSoftwareRenderer(const std::string& rendererName) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (rendererName.find(name) != std::string::npos)
            return true;
    return false;
}

} // namespace Trel::platform
