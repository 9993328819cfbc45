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

// The type a property of each kind holds; void for None.
template <PropertyKind kind> struct PropertyTypeOf { using type = void; };
template <> struct PropertyTypeOf<PropertyKind::Bool> { using type = bool; };
template <> struct PropertyTypeOf<PropertyKind::Unsigned> { using type = uint32_t; };
template <> struct PropertyTypeOf<PropertyKind::Int> { using type = int32_t; };
template <> struct PropertyTypeOf<PropertyKind::Float> { using type = float; };
template <> struct PropertyTypeOf<PropertyKind::String> { using type = std::string; };
template <> struct PropertyTypeOf<PropertyKind::Vector> { using type = Vector2; };
template <> struct PropertyTypeOf<PropertyKind::PointList> { using type = std::vector<Vector2>; };
template <> struct PropertyTypeOf<PropertyKind::Color> { using type = Trel::Color; };

// A kind known at compile time: what VisitKind hands its visitor.
template <PropertyKind K> struct KindTag {
    static constexpr PropertyKind kind = K;
    using Value = typename PropertyTypeOf<K>::type;
    static constexpr bool hasValue = K != PropertyKind::None;
};

// Calls `visit` with the KindTag of `kind`, so that one generic visitor
// serves every kind; a number outside the kinds comes as None.
template <class Visit> decltype(auto) VisitKind(PropertyKind kind, Visit&& visit) {
    switch (kind) {
    case PropertyKind::Bool:
        return visit(KindTag<PropertyKind::Bool>{});
    case PropertyKind::Unsigned:
        return visit(KindTag<PropertyKind::Unsigned>{});
    case PropertyKind::Int:
        return visit(KindTag<PropertyKind::Int>{});
    case PropertyKind::Float:
        return visit(KindTag<PropertyKind::Float>{});
    case PropertyKind::String:
        return visit(KindTag<PropertyKind::String>{});
    case PropertyKind::Vector:
        return visit(KindTag<PropertyKind::Vector>{});
    case PropertyKind::PointList:
        return visit(KindTag<PropertyKind::PointList>{});
    case PropertyKind::Color:
        return visit(KindTag<PropertyKind::Color>{});
    case PropertyKind::None:
        break;
    }
    return visit(KindTag<PropertyKind::None>{});
}

// A value of any kind; only the member of its kind has meaning.
struct PropertyData {
    PropertyScalar scalar;
    std::string text;
    Vector2 vector;
    Trel::Color color;
    std::vector<Vector2> points;

    // The member that holds a value of the kind.
    template <PropertyKind K> auto& Of() {
        if constexpr (K == PropertyKind::Bool)
            return scalar.asBool;
        else if constexpr (K == PropertyKind::Unsigned)
            return scalar.asUnsigned;
        else if constexpr (K == PropertyKind::Int)
            return scalar.asInt;
        else if constexpr (K == PropertyKind::Float)
            return scalar.asFloat;
        else if constexpr (K == PropertyKind::String)
            return text;
        else if constexpr (K == PropertyKind::Vector)
            return vector;
        else if constexpr (K == PropertyKind::PointList)
            return points;
        else
            return color;
    }
    template <PropertyKind K> const auto& Of() const {
        return const_cast<PropertyData*>(this)->Of<K>();
    }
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
    PropertyData defaults;
};

// One entry of a component's own property table.
struct PropertySlot {
    PropertyKind kind = PropertyKind::None;
    FieldAccess field = nullptr;
    bool flag = false;
};

} // namespace Trel
