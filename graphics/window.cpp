#include "graphics/window.h"

#include <iostream>

namespace Trel {

Window::Window(std::unique_ptr<platform::NativeWindow> native) : native_(std::move(native)) {
    desktopWidth = static_cast<float>(native_->ClientWidth());
    desktopHeight = static_cast<float>(native_->ClientHeight());
    std::cout << "Client Resolution: " << desktopWidth << " x " << desktopHeight << std::endl;
    width = static_cast<int32_t>(desktopWidth);
    height = static_cast<int32_t>(desktopHeight);
}

} // namespace Trel
