#pragma once

#include "core/color.h"
#include "core/property.h"
#include "core/transform.h"
#include "core/vector2.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Trel {

// One property value an archetype gives a component; only the member of its
// kind has meaning.
struct PropertyValue {
    PropertyValue() = default;
    PropertyValue(std::string name, PropertyKind kind) : name(std::move(name)), kind(kind) {}

    std::string name;
    PropertyKind kind = PropertyKind::None;
    PropertyScalar scalar;
    std::string text;
    Vector2 vector;
    Color color;
    std::vector<Vector2> points;
};

// A named template of an entity: components with some of their values, and
// optionally a translation, rotation and scale.
struct Archetype {
    std::string name;
    std::string jsonName;
    std::unordered_map<std::string, std::unordered_map<std::string, PropertyValue>> components;
    Transform transform;
    bool hasTranslation = false;
    bool hasRotation = false;
    bool hasScale = false;
};

} // namespace Trel
