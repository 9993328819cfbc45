#pragma once

#include "core/color.h"
#include "core/property.h"
#include "core/transform.h"
#include "core/vector2.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Trel {

class Component;

// The console title of every error met while an archetype is read.
inline constexpr const char* archetypeErrorTitle = "Critical Archetype load error";

// One property value an archetype gives a component; only the member of its
// kind has meaning.
struct PropertyValue : PropertyData {
    PropertyValue() = default;
    PropertyValue(std::string name, PropertyKind kind) : name(std::move(name)), kind(kind) {}

    std::string name;
    PropertyKind kind = PropertyKind::None;
};

// A named template of an entity: components with some of their values, and
// optionally a translation, rotation and scale.
struct Archetype {
    Archetype() = default;
    explicit Archetype(std::string archetypeName) : name(std::move(archetypeName)) {}

    // An empty value map for the component. A component the archetype has
    // already is reported and keeps its values.
    void AddComponent(const std::string& componentName);
    // A copy of the value under the component. A component the archetype
    // lacks, or a property it has already, is reported; the first value stays.
    void AddProperty(const std::string& componentName, const std::string& propertyName,
                     const PropertyValue& value);

    std::string name;
    std::string jsonName;
    std::unordered_map<std::string, std::unordered_map<std::string, PropertyValue>> components;
    Transform transform;
    bool hasTranslation = false;
    bool hasRotation = false;
    bool hasScale = false;
};

// Writes the value into the component through the setter of its kind.
void SetProperty(Component& component, const PropertyValue& value);

} // namespace Trel
