#pragma once

#include "core/archetype.h"
#include "core/component_type.h"
#include "core/vector2.h"

#include <json/json.h>

#include <functional>
#include <optional>
#include <string>

namespace Trel {

// Reports the parts of one content file that are skipped because a value in
// them has the wrong JSON type: an error line under the file's title names
// the file and what was skipped, and loading goes on with the next part.
class SkipReport {
  public:
    SkipReport(std::string title, std::string path);

    // Runs read; a conversion error inside it costs only `what`, which is
    // reported. False when it was skipped.
    template <class Read> bool Guard(const std::string& what, Read&& read) const {
        try {
            read();
            return true;
        } catch (const Json::Exception& error) {
            Skipped(what, error.what());
            return false;
        }
    }

    void Skipped(const std::string& what, const std::string& why) const;
    // A warning: `what`, readable, is not kept.
    void Dropped(const std::string& what, const std::string& why) const;

    // Whether keys can be read from value: an object, or null (whose keys
    // all read as absent). Anything else is reported as skipped `what`.
    bool Readable(const Json::Value& value, const std::string& what) const;

  private:
    std::string title_;
    std::string path_;
};

// {"x", "y"}; absent numbers read as 0.
Vector2 ReadVector2(const Json::Value& json);

// A float as a JSON real, in a form the readers above take back. JSON has no
// numbers that are not finite: NaN becomes null, which reads as a value not
// given (0 inside an object such as {"x", "y"}), and an infinity the largest
// double of its sign, which reads back as a float as that infinity.
Json::Value JsonReal(float value);
// {"x", "y"} of reals.
Json::Value JsonVector2(Vector2 vector);
// The value's member of the kind in the form ReadPropertyValue reads for that
// kind; null for None.
Json::Value PropertyJson(PropertyKind kind, const PropertyData& value);

// A property value read the way its registered kind says, whatever its JSON
// type; kind None for kinds no file can hold.
PropertyValue ReadPropertyValue(const std::string& name, PropertyKind kind,
                                const Json::Value& json);

// Hands `use` every registered property of the type that the "properties"
// object gives a value other than null, read by its registered kind. Members
// naming no property of the type are ignored; a value that cannot be read as
// its kind is reported and skipped, and so, with a warning, is a value of a
// script component's vector property, which holds none. `owner` names the
// component in reports.
void ReadGivenProperties(const ComponentType& type, const Json::Value& properties,
                         const SkipReport& report, const std::string& owner,
                         const std::function<void(const PropertyValue&)>& use);

// The parts of a "transform" object that are given. The rotation is as
// written; whoever stores it wraps it.
struct TransformParts {
    std::optional<Vector2> translation;
    std::optional<Vector2> scale;
    std::optional<float> rotation;
};

// A part of the wrong type is reported and left out; `owner` names whose
// transform it is.
TransformParts ReadTransformParts(const Json::Value& transform, const SkipReport& report,
                                  const std::string& owner);

} // namespace Trel
