#include "graphics/graphics_device.h"
#include "graphics/window.h"

namespace Trel {

using platform::GpuName;

void GraphicsDevice::RebuildBackBuffer(uint32_t newWidth, uint32_t newHeight,
                                       const std::string& messagePrefix) {
    UnbindRenderTargets();
    DeleteTexture(backBufferView);
    backBufferView =
        gpu_->CreateRenderTexture(static_cast<int>(newWidth), static_cast<int>(newHeight));
    CheckResult(backBufferView == 0, messagePrefix + "(BACKBUFFER)");
    width = newWidth;
    height = newHeight;
    SetBackBufferTarget();
    if (windowObject) {
        windowObject->width = static_cast<int32_t>(newWidth);
        windowObject->height = static_cast<int32_t>(newHeight);
    }
    // Every live target comes back in its own slot at the new size, so the
    // holders' handles stay valid; released slots stay released and queued.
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
    if (wanted == fullscreen) {
        switching = false;
        return;
    }
    if (!gpu_ || switching)
        return;
    fullscreen = wanted;
    switching = true;
    platform::NativeWindow* native = windowObject ? &windowObject->Native() : nullptr;
    if (!wanted && native)
        native->SetFullscreen(false);
    const float w = wanted ? desktopWidth : windowedWidth;
    const float h = wanted ? desktopHeight : windowedHeight;
    RebuildBackBuffer(static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                      "FAILED TO SWITCH FULL SCREEN MODE: ");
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
    if (!gpu_ || switching || newWidth == 0 || newHeight == 0)
        return;
    RebuildBackBuffer(newWidth, newHeight, "FAILED TO CHANGE SCREEN SIZE: ");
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
        native.SetFullscreen(false);
        native.Minimize();
    } else if (activated) {
        native.Maximize();
    }
}

} // namespace Trel
