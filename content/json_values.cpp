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

namespace {
// A JSON value read as a property value of type V, whatever its JSON type.
template <class V> V JsonAs(const Json::Value& json) {
    if constexpr (std::is_same_v<V, bool>)
        return json.asBool();
    else if constexpr (std::is_same_v<V, uint32_t>)
        return json.asUInt();
    else if constexpr (std::is_same_v<V, int32_t>)
        return json.asInt();
    else if constexpr (std::is_same_v<V, float>)
        return json.asFloat();
    else if constexpr (std::is_same_v<V, std::string>)
        return json.asString();
    else if constexpr (std::is_same_v<V, Vector2>)
        return ReadVector2(json);
    else if constexpr (std::is_same_v<V, Color>)
        return Color{json["r"].asFloat(), json["g"].asFloat(), json["b"].asFloat(),
                     json["a"].asFloat()};
    else {
        std::vector<Vector2> points;
        for (const Json::Value& point : json)
            points.push_back(ReadVector2(point));
        return points;
    }
}
} // namespace

PropertyValue ReadPropertyValue(const std::string& name, PropertyKind kind,
                                const Json::Value& json) {
    PropertyValue value(name, kind);
    VisitKind(kind, [&](auto tag) {
        using Tag = decltype(tag);
        if constexpr (Tag::hasValue)
            value.Of<Tag::kind>() = JsonAs<typename Tag::Value>(json);
        else
            value.kind = PropertyKind::None;
    });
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
        if (!report.Guard("property \"" + name + "\" of " + owner,
                          [&] { value = ReadPropertyValue(name, info.kind, given); }))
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
