#include "core/component_type.h"

#include "script/user_component.h"

namespace Trel {

ComponentType::ComponentType(std::string name, ComponentFactory factory, PropertyTable properties)
    : ComponentType(std::move(name), ComponentKind::System, std::move(factory),
                    std::move(properties)) {}

ComponentType::ComponentType(std::string name, ComponentKind kind, ComponentFactory factory,
                             PropertyTable properties)
    : name(std::move(name)), kind(kind), factory(std::move(factory)),
      properties(std::move(properties)) {}

ComponentType ComponentType::ForScript(std::string name, PropertyTable properties) {
    return ComponentType(std::move(name), ComponentKind::User, nullptr, std::move(properties));
}

Handlet<Component> ComponentType::Create(Entity* entity) const {
    switch (kind) {
    case ComponentKind::System:
        return factory ? factory(entity) : Handlet<Component>();
    case ComponentKind::User:
        return UserComponent::Create(name, entity);
    case ComponentKind::None:
        break;
    }
    return {};
}

} // namespace Trel
