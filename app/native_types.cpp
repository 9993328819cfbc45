#include "core/native_types.h"

#include "audio/sound_emitter.h"
#include "graphics/animator.h"
#include "graphics/bloom_effect.h"
#include "graphics/blur_effect.h"
#include "graphics/particle_emitter.h"
#include "graphics/sprite.h"
#include "graphics/sprite_text.h"
#include "physics/hit_box_manager.h"
#include "physics/rigid_body.h"

#include <algorithm>
#include <array>

namespace Trel {

// A new native type is its own files plus one row here, placed at its turn
// in the start-up registration (RigidBody, Sprite, HitBoxManager, Animator,
// SoundEmitter, SpriteText, BloomEffect, BlurEffect, ParticleEmitter). The
// row gives, by number, its place in each of the other walks:
// - updates: the stage and the place within it (FixedStep: RigidBody;
//   Simulation: clearing the bodies' forces 1, Animator 2, the hit test and
//   HitBoxManager 3, SoundEmitter 4; Drawing: Sprite 1, ParticleEmitter 2,
//   SpriteText 3); the bloom and blur markers have nothing to update;
// - clearOrder: RigidBody 1, Sprite 2, BloomEffect 3, BlurEffect 4,
//   HitBoxManager 5, Animator 6, SoundEmitter 7, ParticleEmitter 8;
//   SpriteText's pool is never cleared;
// - templateOrder, counted with the engine's own templates (see
//   Game::BindScriptTemplates): RigidBody 2, SoundEmitter 3,
//   ParticleEmitter 4, Animator 5, Sprite 6. Scripts never hold a bloom or
//   blur marker as an object, so those two have no template.
const std::vector<NativeType>& NativeTypes() {
    static const std::vector<NativeType> table = {
        {
            .registerType = RigidBody::RegisterType,
            .updates = {{UpdateStage::FixedStep, 1, RigidBody::FixedStep},
                        {UpdateStage::Simulation, 1, RigidBody::ClearForces}},
            .clearOrder = 1,
            .clearAll = RigidBody::ClearAll,
            .templateOrder = 2,
            .bindScript = RigidBody::BindScript,
            .releaseScript = RigidBody::ReleaseScriptTemplate,
        },
        {
            .registerType = Sprite::RegisterType,
            .updates = {{UpdateStage::Drawing, 1, Sprite::UpdateAll}},
            .clearOrder = 2,
            .clearAll = Sprite::ClearAll,
            .templateOrder = 6,
            .bindScript = Sprite::BindScript,
            .releaseScript = Sprite::ReleaseScriptTemplate,
        },
        {
            // Its boxes are tested against the others' in every frame,
            // paused ones too; its events stop in a paused space.
            .registerType = HitBoxManager::RegisterType,
            .updates = {{UpdateStage::Simulation, 3, HitBoxManager::UpdateFrame}},
            .clearOrder = 5,
            .clearAll = HitBoxManager::ClearAll,
        },
        {
            .registerType = Animator::RegisterType,
            .updates = {{UpdateStage::Simulation, 2, Animator::UpdateAll}},
            .clearOrder = 6,
            .clearAll = Animator::ClearPool,
            .templateOrder = 5,
            .bindScript = Animator::BindScript,
            .releaseScript = Animator::ReleaseScriptTemplate,
        },
        {
            .registerType = SoundEmitter::RegisterType,
            .updates = {{UpdateStage::Simulation, 4, SoundEmitter::UpdateAll}},
            .clearOrder = 7,
            .clearAll = SoundEmitter::ClearAll,
            .templateOrder = 3,
            .bindScript = SoundEmitter::BindScript,
            .releaseScript = SoundEmitter::ReleaseScriptTemplate,
        },
        {
            // Its released slots serve the next run.
            .registerType = SpriteText::RegisterType,
            .updates = {{UpdateStage::Drawing, 3, SpriteText::UpdateAll}},
        },
        {
            // Read by their entity's sprite; levels and archetypes set them.
            .registerType = BloomEffect::RegisterType,
            .updates = {},
            .clearOrder = 3,
            .clearAll = BloomEffect::ClearAll,
        },
        {
            .registerType = BlurEffect::RegisterType,
            .updates = {},
            .clearOrder = 4,
            .clearAll = BlurEffect::ClearAll,
        },
        {
            .registerType = ParticleEmitter::RegisterType,
            .updates = {{UpdateStage::Drawing, 2, ParticleEmitter::UpdateAll}},
            .clearOrder = 8,
            .clearAll = ParticleEmitter::ClearAll,
            .templateOrder = 4,
            .bindScript = ParticleEmitter::BindScript,
            .releaseScript = ParticleEmitter::ReleaseScriptTemplate,
        },
    };
    return table;
}

namespace {
template <class Item, class Key> std::vector<Item> SortedBy(std::vector<Item> items, Key key) {
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item& a, const Item& b) { return key(a) < key(b); });
    return items;
}

using StageJobs = std::array<std::vector<StageUpdate>, 3>;

const StageJobs& JobsByStage() {
    static const StageJobs jobs = [] {
        StageJobs made;
        for (const NativeType& type : NativeTypes()) {
            for (const StageUpdate& update : type.updates)
                made[static_cast<size_t>(update.stage)].push_back(update);
        }
        for (std::vector<StageUpdate>& stage : made)
            stage = SortedBy(stage, [](const StageUpdate& update) { return update.order; });
        return made;
    }();
    return jobs;
}
} // namespace

void RegisterNativeTypes() {
    for (const NativeType& type : NativeTypes())
        type.registerType();
}

void UpdateNativePools(UpdateStage stage, float dt) {
    for (const StageUpdate& update : JobsByStage()[static_cast<size_t>(stage)])
        update.run(dt);
}

void ClearNativePools() {
    static const std::vector<NativeType> cleared = [] {
        std::vector<NativeType> some;
        std::copy_if(NativeTypes().begin(), NativeTypes().end(), std::back_inserter(some),
                     [](const NativeType& type) { return type.clearOrder > 0; });
        return SortedBy(some, [](const NativeType& type) { return type.clearOrder; });
    }();
    for (const NativeType& type : cleared)
        type.clearAll();
}

void ReleaseNativeTemplates() {
    for (const NativeType& type : NativeTypes()) {
        if (type.releaseScript)
            type.releaseScript();
    }
}

} // namespace Trel
