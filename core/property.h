#pragma once

#include "core/color.h"
#include "core/vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Trel {

class Component;

enum class PropertyKind : int32_t {
    None = 0,
    Bool = 1,
    Unsigned = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Vector = 6,
    PointList = 7,
    Color = 8,
};

// A value of one of the scalar kinds; only the member of the kind is read.
union PropertyScalar {
    uint32_t asUnsigned = 0;
    bool asBool;
    int32_t asInt;
    float asFloat;
};

// Reaches a property's field inside a component of its type. Script types
// keep their values elsewhere and have none.
using FieldAccess = void* (*)(Component&);

// A field access that remembers the field's type, so that a property can only
// be registered with the kind its member has.
template <class V> struct Field { FieldAccess access = nullptr; };

namespace detail {
template <class M> struct MemberOf;
template <class C, class V> struct MemberOf<V C::*> {
    using Class = C;
    using Value = V;
};

template <auto member> void* FieldAt(Component& component) {
    using Class = typename MemberOf<decltype(member)>::Class;
    return &(static_cast<Class&>(component).*member);
}
} // namespace detail

// The field of a component type's data member, for instance
// FieldOf<&Sprite::visible>().
template <auto member> constexpr auto FieldOf() {
    return Field<typename detail::MemberOf<decltype(member)>::Value>{&detail::FieldAt<member>};
}

// One registered property of a component type. Only the default of the
// property's own kind has meaning.
struct PropertyInfo {
    PropertyInfo() = default;
    PropertyInfo(Field<bool> field, bool defaultValue);
    PropertyInfo(Field<uint32_t> field, uint32_t defaultValue);
    PropertyInfo(Field<int32_t> field, int32_t defaultValue);
    PropertyInfo(Field<float> field, float defaultValue);
    PropertyInfo(Field<std::string> field, std::string defaultValue, bool flag = true);
    // Never written into a component: the constructor's value stands.
    PropertyInfo(Field<Vector2> field, float x, float y);
    PropertyInfo(Field<std::vector<Vector2>> field);
    // The default colour is always opaque white.
    PropertyInfo(Field<Trel::Color> field);
    // No default yet: the scalar constructors fill in theirs.
    PropertyInfo(PropertyKind kind, FieldAccess field);

    // A property of a type written in script: its kind and default only,
    // since the script object keeps the values.
    static PropertyInfo ForScript(bool defaultValue);
    static PropertyInfo ForScript(uint32_t defaultValue);
    static PropertyInfo ForScript(int32_t defaultValue);
    static PropertyInfo ForScript(float defaultValue);
    static PropertyInfo ForScript(std::string defaultValue);
    // A literal text would otherwise become a bool default.
    static PropertyInfo ForScript(const char* defaultValue) = delete;
    static PropertyInfo ForScript(float x, float y);

    PropertyKind kind = PropertyKind::None;
    FieldAccess field = nullptr;
    bool flag = false;
    PropertyScalar defaultScalar;
    std::string defaultText;
    Trel::Color defaultColor;
    Vector2 defaultVector;
    std::vector<Vector2> defaultPoints;
};

// One entry of a component's own property table.
struct PropertySlot {
    PropertyKind kind = PropertyKind::None;
    FieldAccess field = nullptr;
    bool flag = false;
};

} // namespace Trel
