#pragma once

#include "core/color.h"
#include "core/system_component.h"
#include "core/vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Trel {

struct Image;

// An emitter's particles, one array per field so that the per-frame passes
// run over plain runs of floats. The live particles are always the first
// aliveCount slots.
struct ParticleArrays {
    std::vector<Vector2> positions;      // world position of the quad's centre
    std::vector<Vector2> velocities;     // per second
    std::vector<Vector2> accelerations;  // per second squared; (0, 0) in every free slot
    std::vector<Vector2> scales;         // world size of the quad
    std::vector<Vector2> localPositions; // relative to the owner, when following it
    std::vector<float> rotations;
    std::vector<float> remaining;        // seconds left
    std::vector<float> inverseLifetimes; // 0 for a particle without a positive lifetime
    std::vector<float> ageFractions;     // 0 at birth, 1 at death
    std::vector<Color> colors;
    std::vector<Color> startColors;
    std::vector<Color> endColors;
    uint32_t capacity = 0;
    uint32_t aliveCount = 0;

    // Room for n particles, every array zero-filled, none alive.
    void Allocate(uint32_t n);
    void Free();
    // Slot `from`'s particle, every value of it, takes slot `to`.
    void Move(uint32_t from, uint32_t to);

  private:
    template <class Visit> void ForEachArray(Visit visit) {
        visit(positions);
        visit(velocities);
        visit(accelerations);
        visit(scales);
        visit(localPositions);
        visit(rotations);
        visit(remaining);
        visit(inverseLifetimes);
        visit(ageFractions);
        visit(colors);
        visit(startColors);
        visit(endColors);
    }
};

// Gives its entity a cloud of particles, or a trail of segments following
// it; every live particle of a frame is queued as one particles record.
class ParticleEmitter : public SystemComponent<ParticleEmitter> {
  public:
    // Particle counts above this are lowered to it (with a warning): storage
    // that large is a mistaken count, not a wish.
    static constexpr uint32_t maximumParticles = 1u << 18;

    enum Behaviour : int32_t { particlesBehaviour = 0, trailBehaviour = 1 };
    enum SpawnShape : int32_t { rangeSpawn = 0, ellipseSpawn = 1 };

    // Registers "ParticleEmitter" with its properties; emitters are updated
    // in paused spaces too, where they draw without moving.
    static void RegisterType();

    // Makes the storage "numParticles" asks for, selects "image" and lays
    // the trail out again on the next update.
    void Initialize() override;
    void Shutdown() override;
    void Update(float dt) override;

    // Selects the image of that name from the game's image map; a name the
    // map lacks is reported and leaves the selection as it was.
    void SetImage(const std::string& name);
    // New storage for `count` particles (none alive), clamped to
    // [0, maximumParticles] with a warning; "numParticles" follows, and a
    // trail is laid out again.
    void SetParticleCount(int32_t count);
    // Every trail point moves to `point`, collapsing the trail onto it; a
    // point that is not finite changes nothing.
    void ResetTrail(Vector2 point);

    // The simulation's steps, in the order an update runs them.
    void Emit(Vector2 ownerAt, float dt);
    void Age(float dt);
    void ColourOverLife();
    void Attract(Vector2 ownerAt);
    void Integrate(Vector2 ownerAt, float dt);
    void LayOutTrail(Vector2 ownerAt);
    void AdvanceTrail(Vector2 ownerAt);

    ScriptTemplate* ObjectTemplate() override { return &scriptTemplate; }
    // The run's template: the properties, "SetParticle" and "ResetTrail".
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();

    bool active = true;
    bool spriteAdditive = false;
    bool spriteFlippedX = false;
    bool spriteFlippedY = false;
    ParticleArrays particles;
    // The count "numParticles" asks for; the storage is made anew to match
    // it at the next update when a script changes it.
    int32_t numParticles = 100;
    int32_t behaviourType = particlesBehaviour;
    float stretchSpeed = 0.8f; // trail: fraction of the gap a point closes per frame
    bool displayIfStatic = false;
    bool trailInitialised = false;
    std::vector<Vector2> trailPoints;
    float startingAlpha = 1.0f;
    float endingAlpha = 0.0f;
    const Image* imageRecord = nullptr;
    std::string image = "_particle_full";
    // The key the selected image was found under.
    std::string currentImage;
    float depth = 1.0f;
    Vector2 particleScale{1.0f, 1.0f};
    float emitRate = 100.0f;
    int32_t emitCount = 0; // compared unsigned; 0: no limit
    uint32_t emitted = 0;
    int32_t spawnType = rangeSpawn;
    float minLifeTime = 1.0f;
    float maxLifeTime = 1.0f;
    float radX = 1.0f;
    float radY = 1.0f;
    float width = 1.0f;
    float height = 1.0f;
    Vector2 offsetPosition;
    Vector2 minVelocity;
    Vector2 maxVelocity;
    Vector2 minPosition;
    Vector2 maxPosition;
    float minScalar = 0.0f;
    float maxScalar = 0.0f;
    // Read by nothing; kept as levels give them.
    bool scaleX = true;
    bool scaleY = true;
    bool followTransform = false;
    Color minStartColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color maxStartColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color minEndColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color maxEndColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vector2 acceleration;
    bool attractor_On = false;
    float strength = 1.0f;
    float minDistance = 0.01f; // compared with the squared distance

  private:
    // False when nothing is to be drawn this frame (an inactive trail).
    bool Simulate(Vector2 ownerAt, float dt);
    void Queue(const Entity& owner);
};

} // namespace Trel
