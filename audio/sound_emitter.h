#pragma once

namespace Trel {

// The component that plays its entity's sound event.
class SoundEmitter {
  public:
    // Game-wide switches that silence all music or all sound effects; scripts
    // set them and they hold for the rest of the process.
    static inline bool playMusic = true;
    static inline bool playSoundEffects = true;
};

} // namespace Trel
