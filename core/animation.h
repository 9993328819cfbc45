#pragma once

#include "core/vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Trel {

// One hit area of an animation frame, as the file gives it: a circle when
// radius is not 0, else a rectangle of size `scale` around `center`.
struct AnimationHitBox {
    // The kinds a file names: "body" 1, "damage" 2, anything else 0.
    static constexpr int32_t none = 0;
    static constexpr int32_t body = 1;
    static constexpr int32_t damage = 2;

    int32_t type = none;
    Vector2 center;
    float radius = 0.0f;
    Vector2 scale;
};

// One image of an animation, shown for `duration` seconds, with what the game
// attaches to that moment.
struct AnimationFrame {
    float duration = 0.0f;
    std::string image;
    std::vector<AnimationHitBox> hitboxes;
    std::vector<Vector2> points;
    std::vector<std::string> flags;
    std::string sound;
    uint32_t damage = 0;
    // The frame keeps the hit boxes of the frame before it.
    bool inheritHitboxes = false;
    // The file that gave the frame, as messages name it: files of one name
    // add their frames to one animation.
    std::string file;
};

// A named sequence of frames. Files of one name add their frames to it.
struct Animation {
    std::string name;
    bool looping = false;
    std::vector<AnimationFrame> frames;
    bool ignoreMirrorX = false;
    bool ignoreMirrorY = false;
};

} // namespace Trel
