#include "content/json_values.h"

#include "core/console_log.h"

namespace Trel {

SkipReport::SkipReport(std::string title, std::string path)
    : title_(std::move(title)), path_(std::move(path)) {}

void SkipReport::Skipped(const std::string& what, const std::string& why) const {
    ConsoleError(title_, "In \"" + path_ + "\", skipped " + what + ": " + why);
}

bool SkipReport::Readable(const Json::Value& value, const std::string& what) const {
    if (value.isObject() || value.isNull())
        return true;
    Skipped(what, "it is not an object.");
    return false;
}

Vector2 ReadVector2(const Json::Value& json) {
    return {json["x"].asFloat(), json["y"].asFloat()};
}

PropertyValue ReadPropertyValue(const std::string& name, PropertyKind kind,
                                const Json::Value& json) {
    PropertyValue value(name, kind);
    switch (kind) {
    case PropertyKind::Bool:
        value.scalar.asBool = json.asBool();
        break;
    case PropertyKind::Unsigned:
        value.scalar.asUnsigned = json.asUInt();
        break;
    case PropertyKind::Int:
        value.scalar.asInt = json.asInt();
        break;
    case PropertyKind::Float:
        value.scalar.asFloat = json.asFloat();
        break;
    case PropertyKind::String:
        value.text = json.asString();
        break;
    case PropertyKind::Vector:
        value.vector = ReadVector2(json);
        break;
    case PropertyKind::PointList:
        for (const Json::Value& point : json)
            value.points.push_back(ReadVector2(point));
        break;
    case PropertyKind::Color:
        value.color = {json["r"].asFloat(), json["g"].asFloat(), json["b"].asFloat(),
                       json["a"].asFloat()};
        break;
    default:
        value.kind = PropertyKind::None;
        break;
    }
    return value;
}

void ReadGivenProperties(const ComponentType& type, const Json::Value& properties,
                         const SkipReport& report, const std::string& owner,
                         const std::function<void(const PropertyValue&)>& use) {
    if (!report.Readable(properties, "the properties of " + owner))
        return;
    for (const auto& [name, info] : type.properties) {
        const Json::Value& given = properties[name];
        if (given.isNull())
            continue;
        PropertyValue value;
        const PropertyKind kind = info.kind;
        if (!report.Guard("property \"" + name + "\" of " + owner,
                          [&, &name = name] { value = ReadPropertyValue(name, kind, given); }))
            continue;
        if (value.kind != PropertyKind::None)
            use(value);
    }
}

TransformParts ReadTransformParts(const Json::Value& transform, const SkipReport& report,
                                  const std::string& owner) {
    TransformParts parts;
    if (!report.Readable(transform, "the transform of " + owner))
        return parts;
    const Json::Value& translation = transform["translation"];
    if (!translation.isNull())
        report.Guard("the translation of " + owner,
                     [&] { parts.translation = ReadVector2(translation); });
    const Json::Value& scale = transform["scale"];
    if (!scale.isNull())
        report.Guard("the scale of " + owner, [&] { parts.scale = ReadVector2(scale); });
    const Json::Value& rotation = transform["rotation"];
    if (!rotation.isNull())
        report.Guard("the rotation of " + owner, [&] { parts.rotation = rotation.asFloat(); });
    return parts;
}

} // namespace Trel
