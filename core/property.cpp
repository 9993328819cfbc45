/*
 * Builds PropertyInfo descriptors. Each typed constructor takes a Field of the member's own type,
 * so the kind it records always matches the field, and stores the default in the PropertyData
 * member of that kind. The scalar constructors delegate to the (kind, field) constructor and then
 * write one union member. ForScript builds the same descriptor from an empty Field, whose access
 * is null, and then clears the flag.
 */
#include "core/property.h"

namespace Trel {

// Every constructor except the String one sets flag to true; ScriptOnly is the only place that
// clears it afterwards.
PropertyInfo::PropertyInfo(PropertyKind kind, FieldAccess field)
    : kind(kind), field(field), flag(true) {}

PropertyInfo::PropertyInfo(Field<bool> field, bool defaultValue)
    : PropertyInfo(PropertyKind::Bool, field.access) {
    // The union starts with asUnsigned at 0, so the only value that counts is the one written
    // here.
    defaults.scalar.asBool = defaultValue;
}

PropertyInfo::PropertyInfo(Field<uint32_t> field, uint32_t defaultValue)
    : PropertyInfo(PropertyKind::Unsigned, field.access) {
    defaults.scalar.asUnsigned = defaultValue;
}

PropertyInfo::PropertyInfo(Field<int32_t> field, int32_t defaultValue)
    : PropertyInfo(PropertyKind::Int, field.access) {
    defaults.scalar.asInt = defaultValue;
}

PropertyInfo::PropertyInfo(Field<float> field, float defaultValue)
    : PropertyInfo(PropertyKind::Float, field.access) {
    defaults.scalar.asFloat = defaultValue;
}

PropertyInfo::PropertyInfo(Field<std::string> field, std::string defaultValue, bool flag)
    : kind(PropertyKind::String), field(field.access), flag(flag) {
    defaults.text = std::move(defaultValue);
}

PropertyInfo::PropertyInfo(Field<Vector2> field, float x, float y)
    : kind(PropertyKind::Vector), field(field.access), flag(true) {
    defaults.vector = {x, y};
}

// No default is given, so defaults.points stays an empty list.
PropertyInfo::PropertyInfo(Field<std::vector<Vector2>> field)
    : kind(PropertyKind::PointList), field(field.access), flag(true) {}

PropertyInfo::PropertyInfo(Field<Trel::Color> field)
    : kind(PropertyKind::Color), field(field.access), flag(true) {
    defaults.color = {1.0f, 1.0f, 1.0f, 1.0f};
}

namespace {
// A script type's descriptor is a native one without a field or flag: the
// script object keeps the value.
PropertyInfo ScriptOnly(PropertyInfo info) {
    // The field is already null, from Field<T>{}, so with the flag cleared the descriptor keeps
    // only its kind and default.
    info.flag = false;
    return info;
}
} // namespace

PropertyInfo PropertyInfo::ForScript(bool defaultValue) {
    return ScriptOnly(PropertyInfo(Field<bool>{}, defaultValue));
}

PropertyInfo PropertyInfo::ForScript(uint32_t defaultValue) {
    return ScriptOnly(PropertyInfo(Field<uint32_t>{}, defaultValue));
}

PropertyInfo PropertyInfo::ForScript(int32_t defaultValue) {
    return ScriptOnly(PropertyInfo(Field<int32_t>{}, defaultValue));
}

PropertyInfo PropertyInfo::ForScript(float defaultValue) {
    return ScriptOnly(PropertyInfo(Field<float>{}, defaultValue));
}

// The String constructor's flag argument defaults to true, and ScriptOnly clears it anyway.
PropertyInfo PropertyInfo::ForScript(std::string defaultValue) {
    return ScriptOnly(PropertyInfo(Field<std::string>{}, std::move(defaultValue)));
}

PropertyInfo PropertyInfo::ForScript(float x, float y) {
    return ScriptOnly(PropertyInfo(Field<Vector2>{}, x, y));
}

} // namespace Trel
