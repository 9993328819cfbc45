/*
 * Registers the emitter's level properties and drives it each frame. Update keeps the particle
 * storage matched to numParticles, runs the simulation steps unless the owner's space is paused,
 * culls by the image at the owner's place, and queues the live particles for drawing. Initialize
 * sets up the storage and the image before updates. Simulate picks the particle or trail steps by
 * behaviourType, and Queue hands the field arrays to the game's write buffer as one particles
 * record. SetImage and SetParticleCount keep image, currentImage, imageRecord and numParticles in
 * step whenever they are called.
 */
#include "graphics/particle_emitter.h"

#include "core/console_log.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/image.h"
#include "core/space.h"
#include "graphics/render_buffer.h"
#include "graphics/sprite.h"

#include <algorithm>
#include <cmath>

namespace Trel {

namespace {

// A requested particle count as storage can hold it; a count outside
// [0, maximumParticles] is reported and clamped.
uint32_t StorageCount(int32_t count) {
    // Clamped in int32 before the unsigned cast, so a negative count becomes 0 rather than a huge
    // size: -5 gives 0 and 300000 gives 262144, each with a warning.
    const int32_t clamped =
        std::clamp<int32_t>(count, 0, static_cast<int32_t>(ParticleEmitter::maximumParticles));
    if (clamped != count)
        ConsoleWarning("ParticleEmitter", "Particle count " + std::to_string(count) +
                                              " clamped to " + std::to_string(clamped));
    return static_cast<uint32_t>(clamped);
}

} // namespace

void ParticleEmitter::RegisterType() {
    using E = ParticleEmitter;
    // Each entry pairs a property name with the field it reads and writes and a default value.
    Register("ParticleEmitter",
             {
                 {"active", PropertyInfo(FieldOf<&E::active>(), true)},
                 {"spriteFlippedX", PropertyInfo(FieldOf<&E::spriteFlippedX>(), false)},
                 {"spriteFlippedY", PropertyInfo(FieldOf<&E::spriteFlippedY>(), false)},
                 {"numParticles", PropertyInfo(FieldOf<&E::numParticles>(), int32_t{100})},
                 {"emitRate", PropertyInfo(FieldOf<&E::emitRate>(), 100.0f)},
                 {"emitCount", PropertyInfo(FieldOf<&E::emitCount>(), int32_t{0})},
                 {"spawnType", PropertyInfo(FieldOf<&E::spawnType>(), int32_t{rangeSpawn})},
                 {"image", PropertyInfo(FieldOf<&E::image>(), "_particle_full")},
                 {"depth", PropertyInfo(FieldOf<&E::depth>(), 1.0f)},
                 {"minLifeTime,", PropertyInfo(FieldOf<&E::minLifeTime>(), 1.0f)},
                 {"maxLifeTime,", PropertyInfo(FieldOf<&E::maxLifeTime>(), 1.0f)},
                 {"radX,", PropertyInfo(FieldOf<&E::radX>(), 1.0f)},
                 {"radY,", PropertyInfo(FieldOf<&E::radY>(), 1.0f)},
                 {"width,", PropertyInfo(FieldOf<&E::width>(), 1.0f)},
                 {"height,", PropertyInfo(FieldOf<&E::height>(), 1.0f)},
                 {"offsetPosition", PropertyInfo(FieldOf<&E::offsetPosition>(), 0.0f, 0.0f)},
                 {"minVelocity", PropertyInfo(FieldOf<&E::minVelocity>(), -1.0f, 1.0f)},
                 {"maxVelocity", PropertyInfo(FieldOf<&E::maxVelocity>(), 1.0f, 1.0f)},
                 {"minPosition", PropertyInfo(FieldOf<&E::minPosition>(), 0.0f, 0.0f)},
                 {"maxPosition", PropertyInfo(FieldOf<&E::maxPosition>(), 0.0f, 0.0f)},
                 {"acceleration", PropertyInfo(FieldOf<&E::acceleration>(), 0.0f, 0.0f)},
                 {"minStartColor", PropertyInfo(FieldOf<&E::minStartColor>())},
                 {"maxStartColor", PropertyInfo(FieldOf<&E::maxStartColor>())},
                 {"minEndColor", PropertyInfo(FieldOf<&E::minEndColor>())},
                 {"maxEndColor", PropertyInfo(FieldOf<&E::maxEndColor>())},
                 {"attractor_On", PropertyInfo(FieldOf<&E::attractor_On>(), false)},
                 {"followTransform", PropertyInfo(FieldOf<&E::followTransform>(), false)},
                 {"strength", PropertyInfo(FieldOf<&E::strength>(), 1.0f)},
                 {"minDistance", PropertyInfo(FieldOf<&E::minDistance>(), 0.01f)},
                 {"particleScale", PropertyInfo(FieldOf<&E::particleScale>(), 1.0f, 1.0f)},
                 {"minScalar", PropertyInfo(FieldOf<&E::minScalar>(), 0.0f)},
                 {"maxScalar", PropertyInfo(FieldOf<&E::maxScalar>(), 0.0f)},
                 {"scaleX", PropertyInfo(FieldOf<&E::scaleX>(), true)},
                 {"scaleY", PropertyInfo(FieldOf<&E::scaleY>(), true)},
                 {"spriteAdditive", PropertyInfo(FieldOf<&E::spriteAdditive>(), false)},
                 {"behaviourType",
                  PropertyInfo(FieldOf<&E::behaviourType>(), int32_t{particlesBehaviour})},
                 {"stretchSpeed", PropertyInfo(FieldOf<&E::stretchSpeed>(), 0.8f)},
                 {"displayIfStatic", PropertyInfo(FieldOf<&E::displayIfStatic>(), false)},
                 {"startingAlpha", PropertyInfo(FieldOf<&E::startingAlpha>(), 1.0f)},
                 {"endingAlpha", PropertyInfo(FieldOf<&E::endingAlpha>(), 0.0f)},
             },
             false);
}

void ParticleEmitter::Initialize() {
    // Storage comes first; SetParticleCount also clears trailInitialised, so a trail is laid out
    // afresh on the first update.
    SetParticleCount(numParticles);
    SetImage(image);
}

void ParticleEmitter::Shutdown() {
    // Assigning a fresh ParticleArrays gives back every array's memory rather than only emptying
    // it.
    ReleaseScriptObject();
    particles.Free();
}

void ParticleEmitter::SetImage(const std::string& name) {
    // An image already selected under this name is not looked up again.
    if (imageRecord && currentImage == name)
        return;
    const Image* found = Sprite::FindImage(name);
    if (!found) {
        Sprite::ReportMissingImage(name, *this);
        // On a missing name, image is reset to the key of the image still selected, or to empty
        // when none ever was, so the property keeps naming what draws.
        image = imageRecord ? currentImage : std::string();
        return;
    }
    imageRecord = found;
    image = name;
    currentImage = name;
}

void ParticleEmitter::SetParticleCount(int32_t count) {
    // Allocate zero-fills every array and leaves none alive, so particles in flight are lost on
    // any call, even one with the same count.
    const uint32_t made = StorageCount(count);
    particles.Allocate(made);
    numParticles = static_cast<int32_t>(made);
    trailInitialised = false;
}

void ParticleEmitter::ResetTrail(Vector2 point) {
    // A trail collapsed onto NaN could never follow its owner again.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    std::fill(trailPoints.begin(), trailPoints.end(), point);
}

void ParticleEmitter::Update(float dt) {
    const Entity* owner = this->owner.Get();
    // Without a selected image or an owner in a space, nothing is simulated or queued.
    if (!imageRecord || !owner || !owner->space)
        return;
    // A script wrote "numParticles": the storage follows before it is used.
    if (numParticles < 0 || static_cast<uint32_t>(numParticles) != particles.capacity)
        SetParticleCount(numParticles);
    // In a paused space the simulation is skipped but the particles are still culled and queued,
    // so they draw frozen. While running, an inactive trail makes Simulate return false and draws
    // nothing.
    const Vector2 ownerAt = owner->transform.translation;
    if (!owner->space->paused && !Simulate(ownerAt, dt))
        return;
    // The whole emitter is culled by its image's box at its owner's place,
    // wherever its particles are.
    Vector2 centre;
    Vector2 size;
    Sprite::Footprint(*imageRecord, ownerAt, owner->transform.scale, &centre, &size);
    if (!Sprite::MayShow(owner->space->camera, centre, size))
        return;
    Queue(*owner);
}

bool ParticleEmitter::Simulate(Vector2 ownerAt, float dt) {
    switch (behaviourType) {
    // Age runs before ColourOverLife, which reads the age fractions Age writes; attraction sets
    // the accelerations that Integrate then adds to.
    case particlesBehaviour:
        if (active)
            Emit(ownerAt, dt);
        else
            emitted = 0;
        Age(dt);
        ColourOverLife();
        if (attractor_On)
            Attract(ownerAt);
        Integrate(ownerAt, dt);
        return true;
    case trailBehaviour:
        // The trail is laid along the owner once after each storage change; an inactive trail
        // keeps its points and is not queued.
        if (!trailInitialised)
            LayOutTrail(ownerAt);
        if (!active)
            return false;
        AdvanceTrail(ownerAt);
        return true;
    // Any other behaviour value moves nothing but still queues whatever the arrays hold.
    default:
        return true;
    }
}

void ParticleEmitter::Queue(const Entity& owner) {
    const Space& space = *owner.space;
    const Handlet<Component> sprite = owner.GetComponent("Sprite");
    // Particles sit at the owner Sprite's depth plus the emitter's depth and the space's offset,
    // or at 0 plus those two without a Sprite; for example, sprite depth 2, depth 1 and offset 10
    // give 13.
    const float spriteDepth = sprite ? sprite->GetFloat("depth") : 0.0f;
    // Never more than the arrays hold, so the queued pointers are read only within them.
    const uint32_t count = std::min(particles.aliveCount, particles.capacity);
    game->WriteBuffer().QueueParticles(
        imageRecord, particles.positions.data(), particles.colors.data(), particles.scales.data(),
        particles.rotations.data(), count, spriteAdditive, spriteDepth + depth + space.depthOffset,
        space.index, spriteFlippedX, spriteFlippedY);
}

} // namespace Trel
