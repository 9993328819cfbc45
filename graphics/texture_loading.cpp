#include "core/resource_lock.h"
#include "graphics/device_tables.h"
#include "graphics/graphics_device.h"
#include "graphics/image_header.h"

#include <algorithm>
#include <vector>

#include <stb/stb_image.h>

namespace Trel {

using platform::GpuName;

namespace {

// The levels below the first of a width x height RGBA8 picture, back to back
// down to 1 x 1: each texel the rounded mean of the 2 x 2 texels above it (an
// odd last row or column is left out, a side of 1 stays 1). Built by the
// thread that decoded the picture: the GPU driver's own builder is compiled
// at its first use, a tenth of a second of the main thread on a software
// renderer.
std::vector<uint8_t> SmallerLevels(int width, int height, const uint8_t* rgba) {
    size_t bytes = 0;
    for (int w = width, h = height; w > 1 || h > 1;) {
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        bytes += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    }
    std::vector<uint8_t> levels(bytes);
    const uint8_t* above = rgba;
    uint8_t* level = levels.data();
    for (int w = width, h = height; w > 1 || h > 1;) {
        const int aboveWidth = w;
        const size_t aboveRow = static_cast<size_t>(aboveWidth) * 4;
        const int right = w > 1 ? 1 : 0;
        const int down = h > 1 ? 1 : 0;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        for (int y = 0; y < h; ++y) {
            const uint8_t* top = above + static_cast<size_t>(y) * 2 * aboveRow;
            const uint8_t* bottom = top + static_cast<size_t>(down) * aboveRow;
            uint8_t* out = level + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
            for (int x = 0; x < w; ++x) {
                const size_t left = static_cast<size_t>(x) * 8;
                const size_t next = left + static_cast<size_t>(right) * 4;
                for (size_t c = 0; c < 4; ++c)
                    out[static_cast<size_t>(x) * 4 + c] = static_cast<uint8_t>(
                        (top[left + c] + top[next + c] + bottom[left + c] + bottom[next + c] + 2) /
                        4);
            }
        }
        above = level;
        level += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    }
    return levels;
}

} // namespace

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
    std::vector<uint8_t> smaller = SmallerLevels(w, h, pixels.get());
    std::lock_guard lock(resourceMutex);
    Store(textures, handle, textureHandle, GpuName{0});
    pendingTextures_.push_back(
        {static_cast<size_t>(handle.index), w, h, std::move(pixels), std::move(smaller)});
    hasPendingTextures_ = true;
    return true;
}

bool GraphicsDevice::CreateTexture(GraphicsHandle& handle, int w, int h, const uint8_t* rgba) {
    const GpuName texture = gpu_ && w > 0 && h > 0
                                ? gpu_->CreateTexture(w, h, rgba, SmallerLevels(w, h, rgba).data())
                                : 0;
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
        textures[pending.slot] = gpu_->CreateTexture(pending.width, pending.height,
                                                     pending.pixels.get(), pending.smaller.data());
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
