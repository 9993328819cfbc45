/*
 * Builds registry entries for component types and makes a type's components by calling its stored
 * factory.
 */
#include "core/component_type.h"

namespace Trel {

// Delegates to the full constructor with the System kind.
ComponentType::ComponentType(std::string name, ComponentFactory factory, PropertyTable properties)
    : ComponentType(std::move(name), ComponentKind::System, std::move(factory),
                    std::move(properties)) {}

ComponentType::ComponentType(std::string name, ComponentKind kind, ComponentFactory factory,
                             PropertyTable properties)
    : name(std::move(name)), kind(kind), factory(std::move(factory)),
      properties(std::move(properties)) {}

Handlet<Component> ComponentType::Create(Entity* entity) const {
    // An unregistered entry or an empty factory yields a null handle instead of calling the
    // factory.
    if (kind == ComponentKind::None || !factory)
        return {};
    return factory(entity);
}

} // namespace Trel
