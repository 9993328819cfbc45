#pragma once

#include "core/system_component.h"

#include <deque>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

namespace Trel {

struct Animation;
struct AnimationFrame;
class Entity;

// Plays named animations on its entity, one after another from a queue:
// every update it shows the current frame's image on the entity's sprite,
// and on entering a frame it sets the frame's hit boxes and asks for the
// frame's sound.
class Animator : public SystemComponent<Animator> {
  public:
    // Registers "Animator" with its one property; animators of a paused
    // space stand still.
    static void RegisterType();
    // Clears the pool; a name that cannot play is reported again in the
    // next run.
    static void ClearPool();

    // Starts "defaultAnimation" when one is named.
    void Initialize() override;
    void Shutdown() override;
    void Update(float dt) override;

    // Appends a name; on an empty queue its first frame is entered at once.
    void Queue(const std::string& name);
    // Empties the queue; animationDone keeps its value.
    void Clear();
    // The frame shown; null when nothing plays.
    const AnimationFrame* GetCurrentFrame() const;

    ScriptTemplate* ObjectTemplate() override { return &scriptTemplate; }
    // The run's animator template: built on the first frame, released when
    // the pool is cleared.
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();

    // Names of the queued animations; the front one plays.
    std::deque<std::string> queue;
    int32_t frameIndex = 0;
    std::string defaultAnimation;
    // Seconds left on the current frame.
    float timeLeft = 0.0f;
    // The last queued animation has shown its last frame, or nothing plays.
    bool animationDone = false;

  private:
    // The loaded animation of that name when it has a frame to show; null,
    // reported once per name and run, when it has none.
    static const Animation* Playable(const std::string& name);
    // The front animation, once the names ahead of the last one that cannot
    // play have given way; null when the last name left cannot play.
    const Animation* PlayableFront();
    // Sets the frame's hit boxes and asks for its sound.
    void EnterFrame(const AnimationFrame& frame);
    // A frame's image the image map lacks, reported once per animation and
    // image name in a run: the frame is shown at every update, and an
    // author needs the animation's file and the entity, not a line a frame.
    static void ReportMissingImage(const Animation& animation, const AnimationFrame& frame,
                                   const Entity& owner);

    // Names already reported as not playable this run.
    static inline std::unordered_set<std::string> reportedNames;
    // Animation and image names already reported as a missing image this run.
    static inline std::set<std::pair<std::string, std::string>> reportedImages;
};

} // namespace Trel
