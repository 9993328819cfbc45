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
#include <cmath>

namespace Trel {

namespace {

// Seconds a frame is shown; a duration that is not a number shows it for
// no time.
double DurationOf(const AnimationFrame& frame) {
    return std::isnan(frame.duration) ? 0.0 : static_cast<double>(frame.duration);
}

// How much time one pass through the animation adds. Summed in double, so a
// pass of many short frames is not lost beside one long frame.
double PassDuration(const Animation& animation) {
    double total = 0.0;
    for (const AnimationFrame& frame : animation.frames)
        total += DurationOf(frame);
    return total;
}

struct Landing {
    int32_t frame;
    float timeLeft;
};

// Where a looping animation stands `behind` seconds into a pass that starts
// now: every whole pass that fits is skipped at once, however many, and the
// frame the rest of the time falls in is found by walking one pass.
Landing LandInPass(const Animation& animation, double behind, double pass) {
    double into = std::fmod(behind, pass);
    if (!std::isfinite(into))
        into = 0.0;
    const size_t last = animation.frames.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        const double duration = DurationOf(animation.frames[i]);
        if (duration > into)
            return {static_cast<int32_t>(i), static_cast<float>(duration - into)};
        into -= duration;
    }
    // Rounding may leave the last frame no time: it then passes next update.
    const double left = DurationOf(animation.frames[last]) - into;
    return {static_cast<int32_t>(last), left > 0.0 ? static_cast<float>(left) : 0.0f};
}

// Replaces the manager's boxes with the frame's. A rectangle's centre follows
// a sprite mirrored left to right; a circle's stays.
void ApplyHitBoxes(Entity& owner, const AnimationFrame& frame) {
    auto* manager = dynamic_cast<HitBoxManager*>(owner.GetComponent("HitBoxManager").Get());
    if (!manager)
        return;
    const auto* sprite = dynamic_cast<const Sprite*>(owner.GetComponent("Sprite").Get());
    const bool mirrored = sprite && sprite->Look().flipX;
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
    reportedImages.clear();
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

void Animator::ReportMissingImage(const Animation& animation, const AnimationFrame& frame,
                                  const Entity& owner) {
    if (!reportedImages.emplace(animation.name, frame.image).second)
        return;
    ConsoleError("Animator: no such image",
                 "Animation \"" + animation.name + "\" (" + frame.file + ") shows the image \"" +
                     frame.image + "\", which no image sheet defines, on entity " +
                     owner.Described() + "; its sprite keeps the image it had.");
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
        timeLeft += static_cast<float>(DurationOf(animation->frames[0]));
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
        timeLeft += static_cast<float>(DurationOf(animation->frames[0]));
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
                const double pass = PassDuration(*animation);
                // Another pass would add no time either: rest on the first
                // frame rather than loop for ever.
                if (!(pass > 0.0)) {
                    frameIndex = 0;
                    timeLeft = 0.0f;
                    entered = true;
                    break;
                }
                // A whole pass or more is due (a huge time step, or frames
                // too short to change timeLeft at all): skip the passes
                // arithmetically rather than frame by frame.
                const double behind = -static_cast<double>(timeLeft);
                if (behind >= pass) {
                    const Landing landing = LandInPass(*animation, behind, pass);
                    frameIndex = landing.frame;
                    timeLeft = landing.timeLeft;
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
        timeLeft += static_cast<float>(DurationOf(animation->frames[next]));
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
    auto* sprite = dynamic_cast<Sprite*>(owner->GetComponent("Sprite").Get());
    if (sprite && !sprite->ShowImage(frame.image))
        ReportMissingImage(*animation, frame, *owner);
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
