/*
 * Converts between JSON and the engine's vectors, colors, property values and transform parts, in
 * both directions. The writers turn floats that are not finite into forms the readers take back.
 * Every reader goes through a SkipReport: Readable checks the container first, and Guard wraps
 * each conversion, so a Json::Exception costs only the part it was thrown in. ReadGivenProperties
 * walks a component type's registered properties, reads each one the file gives through
 * ReadPropertyValue and the JsonAs template, and passes the result to the caller's callback.
 */
#include "content/json_values.h"

#include "core/console_log.h"

#include <cmath>
#include <limits>

namespace Trel {

SkipReport::SkipReport(std::string title, std::string path)
    : title_(std::move(title)), path_(std::move(path)) {}

void SkipReport::Skipped(const std::string& what, const std::string& why) const {
    // An error whose title is the report's own and whose message names the file and the part.
    // Dropped below instead puts the part in the title and logs only a warning.
    ConsoleError(title_, "In \"" + path_ + "\", skipped " + what + ": " + why);
}

void SkipReport::Dropped(const std::string& what, const std::string& why) const {
    ConsoleWarning("Skipped " + what, "In \"" + path_ + "\": " + why);
}

bool SkipReport::Readable(const Json::Value& value, const std::string& what) const {
    // Null passes because indexing null reads every key as null, so an absent section loads as
    // nothing given instead of being reported.
    if (value.isObject() || value.isNull())
        return true;
    Skipped(what, "it is not an object.");
    return false;
}

Vector2 ReadVector2(const Json::Value& json) {
    // A member that asFloat cannot convert throws a Json::Exception, which callers catch through
    // SkipReport::Guard.
    return {json["x"].asFloat(), json["y"].asFloat()};
}

Json::Value JsonReal(float value) {
    if (std::isnan(value))
        return Json::Value();
    if (std::isinf(value))
        return value > 0.0f ? std::numeric_limits<double>::max()
                            : std::numeric_limits<double>::lowest();
    // Widening a float to double is exact, so the real reads back as the same float.
    return static_cast<double>(value);
}

Json::Value JsonVector2(Vector2 vector) {
    Json::Value json(Json::objectValue);
    json["x"] = JsonReal(vector.x);
    json["y"] = JsonReal(vector.y);
    return json;
}

namespace {
// A JSON value read as a property value of type V, whatever its JSON type.
template <class V> V JsonAs(const Json::Value& json) {
    // Each branch is chosen at compile time. Any V not named here falls to the last branch, which
    // reads a list of {x, y} objects.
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
        // Iterating null yields nothing, so an absent list reads as no points.
        for (const Json::Value& point : json)
            points.push_back(ReadVector2(point));
        return points;
    }
}

// A property value of type V in the form JsonAs<V> reads.
Json::Value JsonOf(bool value) {
    return value;
}
Json::Value JsonOf(uint32_t value) {
    return Json::UInt(value);
}
Json::Value JsonOf(int32_t value) {
    return Json::Int(value);
}
Json::Value JsonOf(float value) {
    return JsonReal(value);
}
Json::Value JsonOf(const std::string& value) {
    return value;
}
Json::Value JsonOf(Vector2 value) {
    return JsonVector2(value);
}
Json::Value JsonOf(const Color& value) {
    Json::Value json(Json::objectValue);
    json["r"] = JsonReal(value.r);
    json["g"] = JsonReal(value.g);
    json["b"] = JsonReal(value.b);
    json["a"] = JsonReal(value.a);
    return json;
}
// An empty list too is an array: null would read as no value at all.
Json::Value JsonOf(const std::vector<Vector2>& points) {
    Json::Value json(Json::arrayValue);
    for (const Vector2& point : points)
        json.append(JsonVector2(point));
    return json;
}
} // namespace

Json::Value PropertyJson(PropertyKind kind, const PropertyData& value) {
    // VisitKind turns the runtime kind into a tag whose kind and hasValue are known at compile
    // time. Kinds without a value give null, which matches ReadPropertyValue returning kind None
    // for them.
    return VisitKind(kind, [&](auto tag) -> Json::Value {
        using Tag = decltype(tag);
        if constexpr (Tag::hasValue)
            return JsonOf(value.Of<Tag::kind>());
        else
            return Json::Value();
    });
}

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
    // Only the type's registered names are looked up, so JSON members under other names are never
    // read.
    for (const auto& [name, info] : type.properties) {
        const Json::Value& given = properties[name];
        if (given.isNull())
            continue;
        PropertyValue value;
        const PropertyKind kind = info.kind;
        // Checked before any read, so a script vector property gets this warning even when its
        // value is malformed.
        if (type.kind == ComponentKind::User && kind == PropertyKind::Vector) {
            report.Dropped("the value of property \"" + name + "\" of " + owner,
                           "a script component keeps no value of a vector property (type 6): "
                           "the property holds only what the component's own script sets, and "
                           "is undefined until then. Set it in Create or Initialize, or give "
                           "the value as two number properties.");
            continue;
        }
        // The init-capture of name is needed because a structured binding cannot be captured
        // directly before C++20.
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
    // Each check keeps an absent part empty, where ReadVector2 would otherwise fill it with (0,
    // 0). Each Guard is separate, so a bad scale does not cost the translation.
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
