#pragma once

#include "core/handlet.h"
#include "core/property.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace Trel {

class Component;
class Entity;

enum class ComponentKind : int32_t {
    None = 0,   // an entry no registration made
    System = 1, // a pooled native type
    User = 2,   // a type written in script
};

using PropertyTable = std::unordered_map<std::string, PropertyInfo>;
using ComponentFactory = std::function<Handlet<Component>(Entity*)>;

// The registry's entry for one component type.
struct ComponentType {
    ComponentType() = default;
    // A pooled native type.
    ComponentType(std::string name, ComponentFactory factory, PropertyTable properties = {});
    // Any kind; script types pass the factory that makes their components.
    ComponentType(std::string name, ComponentKind kind, ComponentFactory factory,
                  PropertyTable properties);

    // A type written in script, whose factory is the script component
    // runtime's (script/user_component.cpp).
    static ComponentType ForScript(std::string name, PropertyTable properties);

    // A component of this type owned by the entity, from the type's factory;
    // a null handle for an entry that no registration made, or when the
    // component cannot be made.
    Handlet<Component> Create(Entity* entity) const;

    std::string name;
    ComponentKind kind = ComponentKind::None;
    ComponentFactory factory;
    PropertyTable properties;
};

} // namespace Trel
