#include "graphics/graphics_device.h"
#include "graphics/window.h"

#include <utility>

namespace Trel {

using platform::GpuName;

void GraphicsDevice::ResizeBackBuffer(uint32_t newWidth, uint32_t newHeight) {
    UnbindRenderTargets();
    backBufferView = platform::windowTarget;
    const bool resized = newWidth != width || newHeight != height;
    width = newWidth;
    height = newHeight;
    SetBackBufferTarget();
    if (windowObject) {
        windowObject->width = static_cast<int32_t>(newWidth);
        windowObject->height = static_cast<int32_t>(newHeight);
    }
    // Every live target comes back in its own slot at the new size, so the
    // holders' handles stay valid; released slots stay released and queued.
    // A switch to full screen on a window already the desktop's size keeps
    // them as they are.
    if (!resized)
        return;
    for (RenderTarget& target : renderTargets) {
        if (target.Empty())
            continue;
        DeleteTexture(target.texture);
        target = {};
        const GpuName texture =
            gpu_->CreateRenderTexture(static_cast<int>(newWidth), static_cast<int>(newHeight));
        if (!CheckResult(texture == 0, "FAILED TO GET ADDRESS OF RT TEXTURE2D"))
            target = {texture, texture};
    }
}

void GraphicsDevice::SetFullscreen(bool wanted) {
    // The renderer's next call acknowledges a switch, whatever it asks: a
    // wish that turned back meanwhile is taken one frame later, instead of
    // leaving the switch unacknowledged for good.
    if (switching) {
        switching = false;
        ApplyHeldSize();
        return;
    }
    if (wanted == fullscreen || !gpu_)
        return;
    fullscreen = wanted;
    switching = true;
    platform::NativeWindow* native = windowObject ? &windowObject->Native() : nullptr;
    if (!wanted && native) {
        native->SetFullscreen(false);
        native->ReleaseCursor();
    }
    const float w = wanted ? desktopWidth : windowedWidth;
    const float h = wanted ? desktopHeight : windowedHeight;
    ResizeBackBuffer(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    if (!native)
        return;
    if (wanted) {
        native->SetFullscreen(true);
        native->ConfineCursor();
    } else {
        native->Maximize();
    }
}

void GraphicsDevice::Resize(uint32_t newWidth, uint32_t newHeight) {
    if (!gpu_)
        return;
    // The window system reports the sizes a switch gives the window through
    // its queue, after the switch's own call: the last one is kept until the
    // switch is acknowledged, then brings the back buffer to the window.
    if (switching) {
        heldSize_ = {newWidth, newHeight};
        return;
    }
    if (newWidth == 0 || newHeight == 0)
        return;
    ResizeBackBuffer(newWidth, newHeight);
}

void GraphicsDevice::ApplyHeldSize() {
    const auto held = std::exchange(heldSize_, std::nullopt);
    if (!held || held->width == 0 || held->height == 0 ||
        (held->width == width && held->height == height))
        return;
    ResizeBackBuffer(held->width, held->height);
}

void GraphicsDevice::OnActivate(bool activated) {
    if (!windowObject)
        return;
    platform::NativeWindow& native = windowObject->Native();
    if (fullscreen && activated) {
        native.Restore();
        native.SetFullscreen(true);
        native.ConfineCursor();
    } else if (fullscreen) {
        native.ReleaseCursor();
        native.SetFullscreen(false);
        native.Minimize();
    } else if (activated) {
        native.Maximize();
    }
}

} // namespace Trel
