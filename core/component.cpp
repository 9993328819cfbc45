#include "core/component.h"

#include "core/console_log.h"
#include "core/game.h"

namespace Trel {

void* Component::FieldFor(const std::string& name, PropertyKind wanted) {
    const auto found = properties.find(name);
    if (found == properties.end()) {
        ConsoleWarning("Unknown component property",
                       "The \"" + typeName + "\" component has no property \"" + name + "\".");
        return nullptr;
    }
    const PropertySlot& slot = found->second;
    if (slot.kind != wanted || !slot.field)
        return nullptr;
    return slot.field(*this);
}

void Component::SetByKind(const std::string& name, PropertyKind valueKind,
                          const PropertyScalar& scalar, const std::string& text, Vector2 vector,
                          const std::vector<Vector2>& points, Color color) {
    switch (valueKind) {
    case PropertyKind::Bool:
        SetBool(name, scalar.asBool);
        break;
    case PropertyKind::Unsigned:
        SetUnsigned(name, scalar.asUnsigned);
        break;
    case PropertyKind::Int:
        SetInt(name, scalar.asInt);
        break;
    case PropertyKind::Float:
        SetFloat(name, scalar.asFloat);
        break;
    case PropertyKind::String:
        SetString(name, text);
        break;
    case PropertyKind::Vector:
        SetVector(name, vector.x, vector.y);
        break;
    case PropertyKind::PointList:
        SetPointList(name, points);
        break;
    case PropertyKind::Color:
        SetColor(name, color.r, color.g, color.b, color.a);
        break;
    case PropertyKind::None:
        break;
    }
}

void Component::BuildPropertyTable() {
    const ComponentType* type = game ? game->FindComponentType(typeName) : nullptr;
    if (!type)
        return;
    for (const auto& [name, info] : type->properties) {
        properties.try_emplace(name, PropertySlot{info.kind, info.field, info.flag});
        // Vector and point-list properties keep what the constructor gave them.
        if (info.kind == PropertyKind::Vector || info.kind == PropertyKind::PointList)
            continue;
        SetByKind(name, info.kind, info.defaultScalar, info.defaultText, info.defaultVector,
                  info.defaultPoints, info.defaultColor);
    }
}

} // namespace Trel
