#include "graphics/animator.h"

#include "audio/sound_emitter.h"
#include "core/animation.h"
#include "core/console_log.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "graphics/sprite.h"
#include "physics/hit_box_manager.h"

#include <algorithm>

namespace Trel {

namespace {

// How much time one pass through the animation adds.
float PassDuration(const Animation& animation) {
    float total = 0.0f;
    for (const AnimationFrame& frame : animation.frames)
        total += frame.duration;
    return total;
}

// Replaces the manager's boxes with the frame's. A rectangle's centre follows
// a sprite mirrored left to right; a circle's stays.
void ApplyHitBoxes(Entity& owner, const AnimationFrame& frame) {
    auto* manager = dynamic_cast<HitBoxManager*>(owner.GetComponent("HitBoxManager").Get());
    if (!manager)
        return;
    const auto* sprite = dynamic_cast<const Sprite*>(owner.GetComponent("Sprite").Get());
    const bool mirrored = sprite && sprite->flipX;
    manager->ClearHitBoxes();
    for (const AnimationHitBox& box : frame.hitboxes) {
        if (box.radius == 0.0f) {
            const Vector2 offset{mirrored ? -box.center.x : box.center.x, box.center.y};
            manager->AddRectHitBox(box.type, offset, box.scale.x * 0.5f, box.scale.y * 0.5f);
        } else {
            manager->AddCircleHitBox(box.type, box.center, box.radius);
        }
    }
}

// Asks the entity's sound emitter to load the cue and to start that new
// instance at its next update.
void RequestFrameSound(Entity& owner, const std::string& cue) {
    auto* emitter = dynamic_cast<SoundEmitter*>(owner.GetComponent("SoundEmitter").Get());
    if (!emitter)
        return;
    emitter->soundCue = cue;
    emitter->startPlaying = true;
}

} // namespace

void Animator::RegisterType() {
    Register("Animator",
             {{"defaultAnimation", PropertyInfo(FieldOf<&Animator::defaultAnimation>(), "")}},
             true);
}

void Animator::ClearPool() {
    ClearAll();
    reportedNames.clear();
}

void Animator::Initialize() {
    if (defaultAnimation.empty())
        return;
    Clear();
    Queue(defaultAnimation);
}

void Animator::Shutdown() {
    ReleaseScriptObject();
}

const Animation* Animator::Playable(const std::string& name) {
    const auto found = game->resources->animations.find(name);
    if (found != game->resources->animations.end() && !found->second.frames.empty())
        return &found->second;
    if (reportedNames.insert(name).second) {
        ConsoleError("Animator: nothing to play",
                     "Animation \"" + name + "\" is not loaded or has no frames.");
    }
    return nullptr;
}

const Animation* Animator::PlayableFront() {
    const Animation* animation = Playable(queue.front());
    while (!animation && queue.size() > 1) {
        queue.pop_front();
        animation = Playable(queue.front());
    }
    return animation;
}

void Animator::Queue(const std::string& name) {
    const bool starts = queue.empty();
    queue.push_back(name);
    animationDone = false;
    if (!starts)
        return;
    frameIndex = 0;
    if (const Animation* animation = Playable(name)) {
        timeLeft += animation->frames[0].duration;
        EnterFrame(animation->frames[0]);
    }
}

void Animator::Clear() {
    queue.clear();
    timeLeft = 0.0f;
    frameIndex = 0;
}

const AnimationFrame* Animator::GetCurrentFrame() const {
    if (queue.empty())
        return nullptr;
    const auto found = game->resources->animations.find(queue.front());
    if (found == game->resources->animations.end() || frameIndex < 0 ||
        static_cast<size_t>(frameIndex) >= found->second.frames.size())
        return nullptr;
    return &found->second.frames[static_cast<size_t>(frameIndex)];
}

void Animator::Update(float dt) {
    animationDone = false;
    if (queue.empty()) {
        timeLeft = 0.0f;
        frameIndex = 0;
        animationDone = true;
        return;
    }
    bool entered = false;
    const size_t queued = queue.size();
    const Animation* animation = PlayableFront();
    if (animation && queue.size() != queued) {
        frameIndex = 0;
        timeLeft += animation->frames[0].duration;
        entered = true;
    }
    if (animation)
        timeLeft -= dt;
    // Several frames may pass in one update; a frame that lasts 0 or less
    // passes in the update that reaches it.
    while (animation && timeLeft <= 0.0f) {
        size_t next = static_cast<size_t>(frameIndex) + 1;
        if (next >= animation->frames.size()) {
            if (animation->looping) {
                // Another pass would add no time either: rest on the first
                // frame rather than loop for ever.
                if (PassDuration(*animation) <= 0.0f) {
                    frameIndex = 0;
                    timeLeft = 0.0f;
                    entered = true;
                    break;
                }
                next = 0;
            } else if (queue.size() == 1) {
                // The last queued animation stays on its end.
                timeLeft = 0.0f;
                break;
            } else {
                queue.pop_front();
                animation = PlayableFront();
                next = 0;
                if (!animation)
                    break;
            }
        }
        frameIndex = static_cast<int32_t>(next);
        entered = true;
        timeLeft += animation->frames[next].duration;
    }
    if (!animation) {
        // Only a name that cannot play is left: nothing is shown.
        frameIndex = 0;
        timeLeft = 0.0f;
        animationDone = true;
        return;
    }

    const int32_t last = static_cast<int32_t>(animation->frames.size()) - 1;
    frameIndex = std::clamp(frameIndex, 0, last);
    if (!animation->looping && frameIndex == last && timeLeft <= 0.0f)
        animationDone = true;
    const AnimationFrame& frame = animation->frames[static_cast<size_t>(frameIndex)];
    Entity* owner = this->owner.Get();
    if (!owner)
        return;
    // Every update, so that a script's change of the sprite's image lasts
    // only until the animator's next update.
    if (auto* sprite = dynamic_cast<Sprite*>(owner->GetComponent("Sprite").Get()))
        sprite->SetImage(frame.image);
    if (entered)
        EnterFrame(frame);
}

void Animator::EnterFrame(const AnimationFrame& frame) {
    Entity* owner = this->owner.Get();
    if (!owner)
        return;
    if (!frame.inheritHitboxes)
        ApplyHitBoxes(*owner, frame);
    if (!frame.sound.empty())
        RequestFrameSound(*owner, frame.sound);
}

} // namespace Trel
