#pragma once

#include <string>

namespace Trel {

// The sound system's front. Silent until the audio backend lands; tests
// derive from it.
class SoundManager {
  public:
    virtual ~SoundManager() = default;
    virtual void Initialize() {}
    virtual void LoadBank(const std::string& name) { (void)name; }
    virtual void Update() {}
    // Pauses or resumes all sound. The window's activation and the scripts
    // share one paused state: a second pause changes nothing, and one resume
    // ends it.
    virtual void SetPaused(bool paused) { (void)paused; }
    virtual void ReleaseAllEvents() {}
    virtual void Release() {}
};

} // namespace Trel
