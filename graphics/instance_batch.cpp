/*
 * Turns a frame's render buffer into GPU instances grouped into batches, then finds the screen
 * areas the glowing ones may touch. BuildInstanceBatches walks the buffer's records in draw order.
 * It appends one instance per sprite or per particle to FrameInstances::instances, and opens a new
 * InstanceBatch whenever the textures, glow or blending change, so each batch is a contiguous run
 * of those instances. GlowAreas then reads only the glow batches of that same FrameInstances,
 * projects each instance's quad through FrameCameras, and merges the boxes into a few rectangles
 * that do not overlap.
 */
#include "graphics/instance_batch.h"

#include <algorithm>
#include <cmath>

namespace Trel {

namespace {
// A default-made handle, compared against to mean an image without a texture and used as the empty
// second texture slot.
const GraphicsHandle noHandle;

// More areas than this become the one around them all: each is a draw.
constexpr size_t mostGlowAreas = 16;

// Half-open rectangles: edges that only touch do not overlap, so a box with right 10 and one with
// left 10 stay apart.
bool Overlap(const platform::PixelRect& a, const platform::PixelRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The pixels an instance's quad may touch, a pixel wider all round for the
// GPU's rounding, within the screen; empty off it.
platform::PixelRect QuadArea(const SpriteInstance& instance, const FrameCameras& cameras, int width,
                             int height) {
    // The quad is the unit square centred on the origin; each corner is scaled, rotated by the
    // instance's angle, translated, then taken to pixels by its camera.
    const float s = std::sin(instance.rotation);
    const float c = std::cos(instance.rotation);
    // Starts inverted so that the first corner sets all four bounds.
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (const float x : {-0.5f, 0.5f})
        for (const float y : {-0.5f, 0.5f}) {
            const Vector2 local{x * instance.scale.x, y * instance.scale.y};
            const Vector2 world{local.x * c - local.y * s + instance.translation.x,
                                local.x * s + local.y * c + instance.translation.y};
            const Vector2 pixel =
                cameras.WorldToPixels(static_cast<int32_t>(instance.cameraIndex), world,
                                      static_cast<float>(width), static_cast<float>(height));
            // Numbers the GPU cannot place anywhere for sure: all of it.
            if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y))
                return {0, 0, width, height};
            left = std::min<double>(left, pixel.x);
            right = std::max<double>(right, pixel.x);
            top = std::min<double>(top, pixel.y);
            bottom = std::max<double>(bottom, pixel.y);
        }
    // Clamped to [0, most] while still a double, so a huge or negative coordinate never overflows
    // the int conversion.
    const auto within = [](double value, int most) {
        return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(most)));
    };
    // Worked: corners spanning x from 10.3 to 20.2 give left floor(10.3) - 1 = 9 and right
    // ceil(20.2) + 1 = 22. On a 16-wide screen the right becomes 16, and a quad wholly off the
    // left gives left = right = 0, an empty area.
    return {within(std::floor(left) - 1, width), within(std::floor(top) - 1, height),
            within(std::ceil(right) + 1, width), within(std::ceil(bottom) + 1, height)};
}
} // namespace

platform::PixelRect Around(const platform::PixelRect& a, const platform::PixelRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

void FrameInstances::Clear() {
    instances.clear();
    batches.clear();
}

GraphicsHandle GetGlowTexture(const std::unordered_map<std::string, Image>& images,
                              const std::string& name) {
    const auto glow = images.find(name + "_glow");
    // A glow image that is loaded but has no texture falls through to the image's own texture,
    // just as a missing one does; with neither, the empty handle.
    if (glow != images.end() && glow->second.texture != noHandle)
        return glow->second.texture;
    const auto own = images.find(name);
    return own != images.end() ? own->second.texture : noHandle;
}

void BuildInstanceBatches(const RenderBuffer& buffer, const FrameCameras& cameras,
                          const std::unordered_map<std::string, Image>& images,
                          FrameInstances& frame) {
    std::vector<SpriteInstance>& instances = frame.instances;
    std::vector<InstanceBatch>& batches = frame.batches;
    // The batch the next instance joins when it binds the same textures the
    // same way; null until the first.
    InstanceBatch* batch = nullptr;
    // Opens a new batch unless the last one already binds these textures in this mode. batch only
    // ever points at the vector's last element, the one emplace_back just returned, so growth of
    // batches cannot leave it stale. A new batch starts at the current instance count with count
    // 0, and callers add to count after pushing.
    const auto join = [&](const std::array<GraphicsHandle, 2>& textures, bool glow, bool additive) {
        if (!batch || batch->textures != textures || batch->glow != glow ||
            batch->additive != additive)
            batch = &batches.emplace_back(InstanceBatch{static_cast<uint32_t>(instances.size()), 0,
                                                        textures, glow, additive});
    };
    // Sprites come in runs of one image, glow switch and camera: whether
    // they draw, and into which batch, is worked out once per run.
    bool inRun = false;
    const Image* runImage = nullptr;
    bool runGlow = false;
    int32_t runCamera = 0;
    bool runDraws = false;
    // The glow texture of the last glowing image, which may come back after
    // runs of others.
    const Image* glowOf = nullptr;
    GraphicsHandle glowTexture;
    const ParticleLists& particles = buffer.particles;
    // Particle records index into shared arrays; taking the shortest length keeps every index
    // MakeParticleInstance reads within all four.
    const size_t particleCount = std::min({particles.positions.size(), particles.colors.size(),
                                           particles.scales.size(), particles.rotations.size()});
    instances.reserve(buffer.sprites.size() + particleCount);
    buffer.ForEachInDrawOrder([&](const SpriteDrawRecord& record) {
        if (record.isParticles) [[unlikely]] {
            // Ends any sprite run. batch may now be this particle batch, and a following sprite of
            // the old run would otherwise be counted into it with the particles' textures.
            inRun = false;
            if (!record.image || record.image->texture == noHandle ||
                !cameras.CanDraw(record.cameraIndex))
                return;
            // The record's range is clipped to the arrays: first 5 and count 10 with 8 particles
            // gives 5..8, three instances; a range starting past the end is empty and adds
            // nothing.
            const size_t first = std::min<size_t>(record.particleFirst, particleCount);
            const size_t end = std::min<size_t>(first + record.particleCount, particleCount);
            if (first == end)
                return;
            join({record.image->texture, noHandle}, false, record.additive);
            for (size_t i = first; i < end; ++i)
                instances.push_back(MakeParticleInstance(particles, record, i));
            batch->count += static_cast<uint32_t>(end - first);
            return;
        }
        // A run is looked at again only when the image, glow switch or camera changes, so CanDraw,
        // the glow lookup and the batch check happen once per run, not once per sprite.
        if (!inRun || record.image != runImage || record.glowEnabled != runGlow ||
            record.cameraIndex != runCamera) [[unlikely]] {
            inRun = true;
            runImage = record.image;
            runGlow = record.glowEnabled;
            runCamera = record.cameraIndex;
            runDraws = record.image && record.image->texture != noHandle &&
                       cameras.CanDraw(record.cameraIndex);
            if (runDraws) {
                std::array<GraphicsHandle, 2> textures{record.image->texture, noHandle};
                if (runGlow) {
                    // The glow texture of the last glowing image is kept, so an image that comes
                    // back after other runs skips the string building and the map lookup.
                    if (glowOf != record.image) {
                        glowOf = record.image;
                        glowTexture = GetGlowTexture(images, record.image->name);
                    }
                    textures[1] = glowTexture;
                }
                join(textures, runGlow, false);
            }
        }
        // Sprites of a run that cannot draw are dropped. batch is non-null past here, since
        // runDraws being true means join ran for this run.
        if (!runDraws)
            return;
        instances.push_back(MakeSpriteInstance(record));
        batch->count += 1;
    });
}

std::vector<platform::PixelRect> GlowAreas(const FrameInstances& frame, const FrameCameras& cameras,
                                           int width, int height) {
    std::vector<platform::PixelRect> areas;
    for (const InstanceBatch& batch : frame.batches) {
        if (!batch.glow)
            continue;
        // Summed in size_t so that first + count cannot wrap in 32 bits, then clipped to the
        // instances that exist.
        const size_t end =
            std::min<size_t>(size_t{batch.first} + batch.count, frame.instances.size());
        for (size_t i = batch.first; i < end; ++i) {
            const SpriteInstance& instance = frame.instances[i];
            if (!cameras.CanDraw(static_cast<int32_t>(instance.cameraIndex)))
                continue;
            platform::PixelRect area = QuadArea(instance, cameras, width, height);
            // Off-screen quads clamp to an empty box and add nothing.
            if (area.right <= area.left || area.bottom <= area.top)
                continue;
            // Merged with every area it overlaps, again until it overlaps
            // none: the areas stay apart, so no pixel is added twice.
            for (auto other = areas.begin(); other != areas.end();) {
                if (Overlap(*other, area)) {
                    area = Around(area, *other);
                    areas.erase(other);
                    // After a merge, the grown area may overlap areas already passed, and erase
                    // has invalidated the iterator, so the scan starts over from the front.
                    other = areas.begin();
                } else {
                    ++other;
                }
            }
            areas.push_back(area);
            // Past 16 areas, all of them collapse into one bounding box, trading overdraw for
            // fewer draws; later instances then merge into it or add new areas again.
            if (areas.size() > mostGlowAreas) {
                platform::PixelRect all = areas.front();
                for (const platform::PixelRect& each : areas)
                    all = Around(all, each);
                areas.assign(1, all);
            }
        }
    }
    return areas;
}

} // namespace Trel
