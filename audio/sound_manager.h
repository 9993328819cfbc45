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
    virtual void SetPaused(bool paused) { (void)paused; }
    virtual void ReleaseAllEvents() {}
    virtual void Release() {}
};

} // namespace Trel
