#pragma once

namespace Trel {

// What a rigid body is made of. A file's material takes every value from the
// file, 0 where it gives none.
struct Material {
    float density = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;
};

} // namespace Trel
