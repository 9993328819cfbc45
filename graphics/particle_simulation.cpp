// The steps that move an emitter's particles and lay out its trail. Each
// pass over the live particles is a plain loop over the field arrays it
// reads and writes, without calls or early exits, so that it vectorises.
#include "graphics/particle_emitter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <utility>

namespace Trel {

namespace {

// The random values of emissions: one Mersenne Twister per thread, seeded
// once from the system's random device. Seeding costs more than a frame's
// draws, and values from one long sequence are as unpredictable to a player
// as those of a generator made for each emission.
class SpawnRandom {
  public:
    // Uniform in [0, 1].
    float Unit() { return static_cast<float>(engine_()) * 0x1p-32f; }
    // Worked in double, so that the span of two finite bounds never
    // overflows to a value that is not finite.
    float Between(float low, float high) {
        return static_cast<float>(Unit() * (static_cast<double>(high) - low) + low);
    }

  private:
    static std::mt19937& ThreadEngine() {
        thread_local std::mt19937 engine{std::random_device()()};
        return engine;
    }

    std::mt19937& engine_ = ThreadEngine();
};

// The bounds of a random range kept in order: a reversed pair is swapped
// where it is stored.
void Order(float& low, float& high) {
    if (low > high)
        std::swap(low, high);
}

void OrderChannels(Color& low, Color& high) {
    Order(low.r, high.r);
    Order(low.g, high.g);
    Order(low.b, high.b);
    Order(low.a, high.a);
}

// How many whole particles `rate` per second makes in dt: a rate or time
// that is negative or not a number makes none, a huge one at most `limit`.
uint32_t ParticlesDue(float rate, float dt, uint32_t limit) {
    const float due = rate * dt;
    if (!(due >= 1.0f))
        return 0;
    return due >= static_cast<float>(limit) ? limit : static_cast<uint32_t>(due);
}

// A lifetime bound as the floats can count it: an infinite one is the
// longest finite one of its sign and one that is not a number is 0, so that
// no lifetime drawn between two bounds, nor its age, is ever not a number.
float FiniteLifetime(float bound) {
    return std::isnan(bound) ? 0.0f : std::clamp(bound, -FLT_MAX, FLT_MAX);
}

} // namespace

void ParticleArrays::Allocate(uint32_t n) {
    ForEachArray([n](auto& array) { array.assign(n, {}); });
    capacity = n;
    aliveCount = 0;
}

void ParticleArrays::Free() {
    *this = ParticleArrays();
}

void ParticleArrays::Move(uint32_t from, uint32_t to) {
    ForEachArray([from, to](auto& array) { array[to] = array[from]; });
}

void ParticleEmitter::Emit(Vector2 ownerAt, float dt) {
    ParticleArrays& p = particles;
    // At most one fewer than the capacity is alive at once.
    const uint32_t limit = p.capacity > 0 ? p.capacity - 1 : 0;
    const uint32_t begin = std::min(p.aliveCount, limit);
    uint32_t end = begin + std::min(ParticlesDue(emitRate, dt, limit), limit - begin);
    if (emitCount != 0 && emitted >= static_cast<uint32_t>(emitCount)) {
        // The count was reached last update: top the particles up to it and
        // switch off.
        end = std::min(static_cast<uint32_t>(emitCount), limit);
        active = false;
        emitted = 0;
    }
    if (end <= begin)
        return;

    SpawnRandom random;
    const Vector2 base = followTransform
                             ? offsetPosition
                             : Vector2{ownerAt.x + offsetPosition.x, ownerAt.y + offsetPosition.y};
    std::vector<Vector2>& spawned = followTransform ? p.localPositions : p.positions;
    const Vector2 origin = followTransform ? Vector2{} : ownerAt;
    const bool noRange = (minPosition.x == 0.0f && minPosition.y == 0.0f) ||
                         (maxPosition.x == 0.0f && maxPosition.y == 0.0f);
    for (uint32_t i = begin; i < end; ++i) {
        Vector2& at = spawned[i];
        if (spawnType == rangeSpawn) {
            // A random offset from the owner replaces offsetPosition.
            at = noRange ? base
                         : Vector2{origin.x + random.Between(minPosition.x, maxPosition.x),
                                   origin.y + random.Between(minPosition.y, maxPosition.y)};
        } else if (spawnType == ellipseSpawn) {
            const float theta = random.Between(0.0f, 6.2831855f);
            at = {base.x + std::sin(theta) * radX, base.y + std::cos(theta) * radY};
        } else {
            at = {base.x + random.Between(-width * 0.5f, width * 0.5f),
                  base.y + random.Between(-height * 0.5f, height * 0.5f)};
        }
    }

    Order(minVelocity.x, maxVelocity.x);
    Order(minVelocity.y, maxVelocity.y);
    OrderChannels(minStartColor, maxStartColor);
    OrderChannels(minEndColor, maxEndColor);
    Order(minLifeTime, maxLifeTime);
    const bool scaled = minScalar != 0.0f && maxScalar != 0.0f;
    for (uint32_t i = begin; i < end; ++i) {
        p.velocities[i] = {random.Between(minVelocity.x, maxVelocity.x),
                           random.Between(minVelocity.y, maxVelocity.y)};
        p.startColors[i] = {random.Between(minStartColor.r, maxStartColor.r),
                            random.Between(minStartColor.g, maxStartColor.g),
                            random.Between(minStartColor.b, maxStartColor.b),
                            random.Between(minStartColor.a, maxStartColor.a)};
        p.endColors[i] = {random.Between(minEndColor.r, maxEndColor.r),
                          random.Between(minEndColor.g, maxEndColor.g),
                          random.Between(minEndColor.b, maxEndColor.b),
                          random.Between(minEndColor.a, maxEndColor.a)};
        // A lifetime of 0 or less ends in the first ageing that passes time.
        const float lifetime =
            random.Between(FiniteLifetime(minLifeTime), FiniteLifetime(maxLifeTime));
        const float inverse = 1.0f / lifetime;
        p.remaining[i] = lifetime;
        p.inverseLifetimes[i] = lifetime > 0.0f && std::isfinite(inverse) ? inverse : 0.0f;
        p.ageFractions[i] = 0.0f;
        const float k = scaled ? random.Between(minScalar, maxScalar) : 1.0f;
        p.scales[i] = scaled ? Vector2{particleScale.x * k, particleScale.y * k} : particleScale;
        p.rotations[i] = 0.0f;
    }
    emitted += end - begin;
    p.aliveCount = end;
}

void ParticleEmitter::Age(float dt) {
    ParticleArrays& p = particles;
    // A particle moved into a dead one's slot is aged from the next update.
    for (uint32_t i = 0; i < std::min(p.aliveCount, p.capacity); ++i) {
        p.remaining[i] -= dt;
        p.ageFractions[i] = 1.0f - p.remaining[i] * p.inverseLifetimes[i];
        if (p.remaining[i] < 0.0f) {
            const uint32_t last = p.aliveCount - 1;
            p.Move(last, i);
            p.accelerations[last] = {};
            --p.aliveCount;
        }
    }
}

void ParticleEmitter::ColourOverLife() {
    ParticleArrays& p = particles;
    const uint32_t count = std::min(p.aliveCount, p.capacity);
    Color* colors = p.colors.data();
    const Color* start = p.startColors.data();
    const Color* end = p.endColors.data();
    const float* age = p.ageFractions.data();
    for (uint32_t i = 0; i < count; ++i) {
        const float f = age[i];
        const float g = 1.0f - f;
        colors[i] = {start[i].r * g + end[i].r * f, start[i].g * g + end[i].g * f,
                     start[i].b * g + end[i].b * f, start[i].a * g + end[i].a * f};
    }
}

void ParticleEmitter::Attract(Vector2 ownerAt) {
    ParticleArrays& p = particles;
    const uint32_t count = std::min(p.aliveCount, p.capacity);
    const Vector2 target{ownerAt.x + offsetPosition.x, ownerAt.y + offsetPosition.y};
    const Vector2* positions = p.positions.data();
    Vector2* accelerations = p.accelerations.data();
    const float pull = strength;
    const float cutOff = minDistance;
    for (uint32_t i = 0; i < count; ++i) {
        const float dx = target.x - positions[i].x;
        const float dy = target.y - positions[i].y;
        const float q = dx * dx + dy * dy;
        // Within the cut-off, and at the target itself whatever the cut-off
        // (where the pull has no direction), a fixed nudge along x.
        // Both sides are computed and one is picked, branch-free.
        const bool near = (cutOff > q) | (q == 0.0f);
        const float scale = pull / q;
        accelerations[i] = {near ? 1.0f : dx * scale, near ? 0.0f : dy * scale};
    }
}

void ParticleEmitter::Integrate(Vector2 ownerAt, float dt) {
    ParticleArrays& p = particles;
    const uint32_t count = std::min(p.aliveCount, p.capacity);
    Vector2* accelerations = p.accelerations.data();
    Vector2* velocities = p.velocities.data();
    Vector2* positions = p.positions.data();
    const Vector2 added{acceleration.x * dt, acceleration.y * dt};
    for (uint32_t i = 0; i < count; ++i) {
        accelerations[i].x += added.x;
        accelerations[i].y += added.y;
        velocities[i].x += accelerations[i].x * dt;
        velocities[i].y += accelerations[i].y * dt;
    }
    if (followTransform) {
        // Kept in place relative to the owner; the velocity does not move them.
        const Vector2* local = p.localPositions.data();
        for (uint32_t i = 0; i < count; ++i)
            positions[i] = {local[i].x + ownerAt.x, local[i].y + ownerAt.y};
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        positions[i].x += velocities[i].x * dt;
        positions[i].y += velocities[i].y * dt;
    }
}

void ParticleEmitter::LayOutTrail(Vector2 ownerAt) {
    ParticleArrays& p = particles;
    const uint32_t n = p.capacity;
    trailPoints.assign(n, ownerAt);
    // The width tapers and the alpha moves toward endingAlpha in n equal
    // steps, the last segment one step short of both.
    const float widthStep = n ? particleScale.y / static_cast<float>(n) : 0.0f;
    const float alphaStep = n ? (endingAlpha - startingAlpha) / static_cast<float>(n) : 0.0f;
    float segmentWidth = particleScale.y;
    float alpha = startingAlpha;
    for (uint32_t i = 0; i < n; ++i) {
        p.positions[i] = ownerAt;
        p.scales[i] = {particleScale.x, segmentWidth};
        p.colors[i] = {minStartColor.r, minStartColor.g, minStartColor.b, alpha};
        segmentWidth -= widthStep;
        alpha += alphaStep;
    }
    p.aliveCount = n;
    trailInitialised = true;
}

void ParticleEmitter::AdvanceTrail(Vector2 ownerAt) {
    ParticleArrays& p = particles;
    const size_t n = std::min<size_t>(p.capacity, trailPoints.size());
    // Each point closes a fraction of its gap to the point ahead of it (the
    // first to the owner), and its segment spans that gap.
    // A point never moves to a place that is not finite (a stretch or an
    // owner's place a script broke): the trail waits, and follows again once
    // the numbers are sound, instead of holding NaN for good.
    Vector2 target = ownerAt;
    for (size_t i = 0; i < n; ++i) {
        Vector2& point = trailPoints[i];
        const Vector2 moved{point.x + stretchSpeed * (target.x - point.x),
                            point.y + stretchSpeed * (target.y - point.y)};
        if (std::isfinite(moved.x) && std::isfinite(moved.y))
            point = moved;
        const Vector2 d{target.x - point.x, target.y - point.y};
        p.scales[i].x = std::sqrt(d.x * d.x + d.y * d.y);
        p.positions[i] = {point.x + d.x * 0.5f, point.y + d.y * 0.5f};
        p.rotations[i] = std::atan2(d.y, d.x);
        target = point;
    }
}

} // namespace Trel
