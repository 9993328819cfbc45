#include "platform/message_box.h"

#include <SDL.h>
#include <mutex>

namespace Trel::platform {

namespace {

std::mutex answererMutex;
YesNoAnswerer answerer;

bool ShowBox(const std::string& caption, const std::string& text) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
         "No"},
        {0, 1, "Yes"},
    };
    const SDL_MessageBoxData box = {
        SDL_MESSAGEBOX_WARNING, nullptr, caption.c_str(), text.c_str(), 2, buttons, nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return true;
    return pressed == 1;
}

} // namespace

bool AskYesNo(const std::string& caption, const std::string& text) {
    YesNoAnswerer current;
    {
        std::lock_guard lock(answererMutex);
        current = answerer;
    }
    return current ? current(caption, text) : ShowBox(caption, text);
}

YesNoAnswerer SetYesNoAnswerer(YesNoAnswerer next) {
    std::lock_guard lock(answererMutex);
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
