/*
 * Gives components access to their properties by name and by a kind known only at run time.
 * FieldFor resolves a name and kind to a field through the property table. GetByKind and SetByKind
 * turn a PropertyKind into one call of the matching typed virtual getter or setter.
 * BuildPropertyTable fills the table from the registered component type and writes its defaults
 * through SetByKind.
 */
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
    // A kind mismatch or a slot without an accessor gives null silently; only an unknown name
    // warns.
    if (slot.kind != wanted || !slot.field)
        return nullptr;
    // The slot's accessor maps this component to the address of its field.
    return slot.field(*this);
}

namespace {
// The typed getter of the kind.
template <PropertyKind K>
typename PropertyTypeOf<K>::type Get(Component& component, const std::string& name) {
    // The branches are chosen at compile time, so each instantiation holds one virtual call, and
    // any kind not named above falls to the colour getter.
    if constexpr (K == PropertyKind::Bool)
        return component.GetBool(name);
    else if constexpr (K == PropertyKind::Unsigned)
        return component.GetUnsigned(name);
    else if constexpr (K == PropertyKind::Int)
        return component.GetInt(name);
    else if constexpr (K == PropertyKind::Float)
        return component.GetFloat(name);
    else if constexpr (K == PropertyKind::String)
        return component.GetString(name);
    else if constexpr (K == PropertyKind::Vector)
        return component.GetVector(name);
    else if constexpr (K == PropertyKind::PointList)
        return component.GetPointList(name);
    else
        return component.GetColor(name);
}

// The typed setter of the kind.
template <PropertyKind K>
void Set(Component& component, const std::string& name,
         const typename PropertyTypeOf<K>::type& value) {
    // Vector and colour values are unpacked into the setters' separate arguments.
    if constexpr (K == PropertyKind::Bool)
        component.SetBool(name, value);
    else if constexpr (K == PropertyKind::Unsigned)
        component.SetUnsigned(name, value);
    else if constexpr (K == PropertyKind::Int)
        component.SetInt(name, value);
    else if constexpr (K == PropertyKind::Float)
        component.SetFloat(name, value);
    else if constexpr (K == PropertyKind::String)
        component.SetString(name, value);
    else if constexpr (K == PropertyKind::Vector)
        component.SetVector(name, value.x, value.y);
    else if constexpr (K == PropertyKind::PointList)
        component.SetPointList(name, value);
    else
        component.SetColor(name, value.r, value.g, value.b, value.a);
}
} // namespace

PropertyData Component::GetByKind(const std::string& name, PropertyKind valueKind) {
    PropertyData value;
    // The lambda gets a tag carrying the kind as a constant, and a kind without a value leaves the
    // default-constructed result.
    VisitKind(valueKind, [&](auto tag) {
        using Tag = decltype(tag);
        if constexpr (Tag::hasValue)
            value.Of<Tag::kind>() = Get<Tag::kind>(*this, name);
    });
    return value;
}

void Component::SetByKind(const std::string& name, PropertyKind valueKind,
                          const PropertyData& value) {
    VisitKind(valueKind, [&](auto tag) {
        using Tag = decltype(tag);
        if constexpr (Tag::hasValue)
            Set<Tag::kind>(*this, name, value.Of<Tag::kind>());
    });
}

void Component::BuildPropertyTable() {
    // Without a game, or with no type registered under this name, nothing is added and no defaults
    // are written.
    const ComponentType* type = game ? game->FindComponentType(typeName) : nullptr;
    if (!type)
        return;
    for (const auto& [name, info] : type->properties) {
        // A slot already in the table is kept, but its default is still written below.
        properties.try_emplace(name, PropertySlot{info.kind, info.field, info.flag});
        // Vector and point-list properties keep what the constructor gave them.
        if (info.kind == PropertyKind::Vector || info.kind == PropertyKind::PointList)
            continue;
        SetByKind(name, info.kind, info.defaults);
    }
}

} // namespace Trel
