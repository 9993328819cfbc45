#pragma once

#include "core/color.h"

namespace Trel {

class Space;
class Transform;
struct Image;

// What a frame reads of one sprite, on less than two cache lines. The looks
// of a pool's sprites lie side by side in pool order, so a frame's pass over
// them reads memory in order; the sprite's properties live here, and the
// rest of the sprite is read only after something changed.
struct SpriteLook {
    // The owner's transform and space, which stay where they are for the
    // owner's life; found at the first update after Initialize.
    Transform* ownerTransform = nullptr;
    const Space* ownerSpace = nullptr;
    // The selected image; none at first.
    const Image* imageRecord = nullptr;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // The selected image's rectangle.
    float uvLeft = 0.0f;
    float uvTop = 0.0f;
    float uvRight = 1.0f;
    float uvBottom = 1.0f;
    float depth = 0.0f;
    float brightness = 0.0f;
    Color glowColor{1.0f, 1.0f, 1.0f, 1.0f};
    // From the sprite's making to its shutdown: only then is it drawn, and
    // only then has it an owner.
    bool live = false;
    bool visible = true;
    bool flipX = false;
    bool flipY = false;
    bool tweening = true;
    bool glowEnabled = false;
    // What the owner was at the first update after Initialize.
    bool ownerChecked = false;
    bool hasRigidBody = false;
    bool isParallax = false;
    // Set whenever the property table reaches "image", as every script and
    // data write does: only then may the name differ from the selection.
    bool imageReached = true;
    // Whether the "image" property named an image when last looked at.
    bool imageNamed = false;
    // Whether the sprite's bloom and blur handles are its owner's effects,
    // and whether either is there.
    bool neighboursKnown = false;
    bool hasEffects = false;
};

} // namespace Trel
