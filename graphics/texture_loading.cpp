#include "core/resource_lock.h"
#include "graphics/device_tables.h"
#include "graphics/graphics_device.h"
#include "graphics/image_header.h"

#include <algorithm>

#include <stb/stb_image.h>

namespace Trel {

using platform::GpuName;

void DecodedPixelsFree::operator()(uint8_t* pixels) const {
    stbi_image_free(pixels);
}

bool GraphicsDevice::LoadTexture(GraphicsHandle& handle, const std::string& path) {
    // The header alone first: a few bytes can declare an image that takes
    // seconds and gigabytes to decode, only for the GPU to refuse it or for
    // the file to hold nothing of it.
    const std::optional<ImageHeader> header = ReadImageHeader(path);
    if (gpu_ && header && std::max(header->width, header->height) > gpu_->MaxTextureSize()) {
        ReportError("TEXTURE TOO LARGE: " + path + " is " + std::to_string(header->width) + " x " +
                    std::to_string(header->height) + ", over this GPU's " +
                    std::to_string(gpu_->MaxTextureSize()));
        return false;
    }
    int w = 0, h = 0, channels = 0;
    DecodedPixels pixels(header && header->CanHoldImage() && gpu_
                             ? stbi_load(path.c_str(), &w, &h, &channels, 4)
                             : nullptr);
    if (!pixels) {
        ReportError("FAILED TO LOAD TEXTURE: " + path);
        return false;
    }
    if (std::this_thread::get_id() == mainThread_)
        return CreateTexture(handle, w, h, pixels.get());

    // GL belongs to the main thread: take the slot now, upload later.
    std::lock_guard lock(resourceMutex);
    Store(textures, handle, textureHandle, GpuName{0});
    pendingTextures_.push_back({static_cast<size_t>(handle.index), w, h, std::move(pixels)});
    hasPendingTextures_ = true;
    return true;
}

bool GraphicsDevice::CreateTexture(GraphicsHandle& handle, int w, int h, const uint8_t* rgba) {
    const GpuName texture = gpu_ ? gpu_->CreateTexture(w, h, rgba) : 0;
    if (texture == 0) {
        ReportError("FAILED TO CREATE TEXTURE");
        return false;
    }
    std::lock_guard lock(resourceMutex);
    Store(textures, handle, textureHandle, texture);
    return true;
}

void GraphicsDevice::UploadPendingTextures() {
    if (!hasPendingTextures_)
        return;
    std::lock_guard lock(resourceMutex);
    for (const PendingTexture& pending : pendingTextures_) {
        textures[pending.slot] =
            gpu_->CreateTexture(pending.width, pending.height, pending.pixels.get());
        if (textures[pending.slot] == 0)
            ReportError("FAILED TO CREATE TEXTURE");
    }
    pendingTextures_.clear();
    hasPendingTextures_ = false;
}

void GraphicsDevice::ReleaseTexture(GraphicsHandle handle) {
    std::lock_guard lock(resourceMutex);
    auto* texture = Slot(textures, handle, textureHandle, "INCORRECT TYPE: TEXTURE");
    if (!texture)
        return;
    const auto pending =
        std::find_if(pendingTextures_.begin(), pendingTextures_.end(),
                     [&](const PendingTexture& p) { return p.slot == size_t(handle.index); });
    if (*texture == 0 && pending == pendingTextures_.end())
        return;
    if (pending != pendingTextures_.end())
        pendingTextures_.erase(pending);
    if (*texture)
        DeleteTexture(*texture);
    *texture = 0;
    releasedHandles.push_back(handle);
}

} // namespace Trel
