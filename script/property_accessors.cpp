/*
 * Exposes each registered property of a component type to scripts as an accessor on that type's
 * object template, reading and writing the component's field in place. BindComponentProperties
 * walks the registered properties and installs GetProperty and SetProperty for each property's
 * kind, with the template's ScriptType passed as accessor data. On access, the holder's handle
 * cell gives the component, and the property name finds its field, but only while the property
 * still has the expected kind. Vector and colour reads return views rather than copies. A view
 * keeps the component's cell and a process-wide integer key, and PropertyKeys turns that key back
 * into the property name on each access.
 */
#include "script/property_accessors.h"

#include "core/component.h"
#include "core/game.h"
#include "script/script_values.h"
#include "script/value_objects.h"

#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Trel {

namespace {

using Getter = v8::PropertyCallbackInfo<v8::Value>;
using Setter = v8::PropertyCallbackInfo<void>;

// Vector and colour views carry a small integer key; a property's key is its
// name's place in this list, kept for the process.
class PropertyKeys {
  public:
    // try_emplace hands out the next index only for a new name, so keys are dense from 0 and a
    // name keeps its first key. For example, "position" gets 0, then "tint" gets 1, and "position"
    // again gets 0.
    int32_t KeyOf(const std::string& name) {
        const auto [found, added] = keys_.try_emplace(name, static_cast<int32_t>(names_.size()));
        if (added)
            names_.push_back(name);
        return found->second;
    }
    // A negative key or one past the end reads as null, which ViewedField turns into a null field.
    const std::string* NameOf(int32_t key) const {
        return key >= 0 && static_cast<size_t>(key) < names_.size()
                   ? &names_[static_cast<size_t>(key)]
                   : nullptr;
    }

  private:
    // Kept in step with names_, so that names_[keys_[n]] == n. Entries are only ever added.
    std::unordered_map<std::string, int32_t> keys_;
    std::vector<std::string> names_;
};

// A function-local static built on first use and shared by every view for the rest of the process.
PropertyKeys& Keys() {
    static PropertyKeys keys;
    return keys;
}

// The field of the component's property `name` when it has the kind; null
// otherwise.
void* FieldOf(Component& component, const std::string& name, PropertyKind kind) {
    // Also null when the property has no field function. The kind check keeps a field from being
    // read as another type.
    const auto found = component.properties.find(name);
    if (found == component.properties.end() || found->second.kind != kind || !found->second.field)
        return nullptr;
    return found->second.field(component);
}

// The lookup a view source runs on each access: key to name, then name to field. It gives null
// when the key is unknown or the property is gone or has another kind.
template <class Value, PropertyKind kind> Value* ViewedField(Component& component, int32_t key) {
    const std::string* name = Keys().NameOf(key);
    return name ? static_cast<Value*>(FieldOf(component, *name, kind)) : nullptr;
}

using VectorSource = CellViewSource<Component, Vector2, ViewedField<Vector2, PropertyKind::Vector>>;
using ColorSource = CellViewSource<Component, Color, ViewedField<Color, PropertyKind::Color>>;

// The data is the External that BindComponentProperties made from the ScriptType, held by raw
// pointer, so the type must stay alive while the accessors can run.
const ScriptType& TypeOf(v8::Local<v8::Value> data) {
    return *static_cast<const ScriptType*>(data.As<v8::External>()->Value());
}

// The holder's component; a handle reading null when it is gone.
template <class Info> Handlet<Component> ComponentOf(const Info& info) {
    return HolderCellOf<Component>(info.Holder(), TypeOf(info.Data()));
}

// Returning without setting anything leaves the script's result undefined, both when the component
// is gone and when the field is not found.
template <PropertyKind kind> void GetProperty(v8::Local<v8::Name> property, const Getter& info) {
    v8::Isolate* isolate = info.GetIsolate();
    ScriptEntry entry(info);
    const std::string name = ToStdString(isolate, property);
    const Handlet<Component> handle = ComponentOf(info);
    Component* component = handle.Get();
    if (!component)
        return;
    void* field = FieldOf(*component, name, kind);
    if (!field)
        return;
    if constexpr (kind == PropertyKind::Bool) {
        info.GetReturnValue().Set(*static_cast<bool*>(field));
    } else if constexpr (kind == PropertyKind::Unsigned || kind == PropertyKind::Int) {
        // Unsigned and Int fields are both read as int32, so an unsigned 3000000000 reads as
        // -1294967296.
        int32_t bits;
        std::memcpy(&bits, field, sizeof bits);
        info.GetReturnValue().Set(bits);
    } else if constexpr (kind == PropertyKind::Float) {
        info.GetReturnValue().Set(static_cast<double>(*static_cast<float*>(field)));
    } else if constexpr (kind == PropertyKind::String) {
        info.GetReturnValue().Set(ScriptString(isolate, *static_cast<std::string*>(field)));
    } else if constexpr (kind == PropertyKind::Vector) {
        // The view keeps the handle's cell, not the component's address, so it reads as gone once
        // the component is removed.
        ReturnObject(info, MakeVectorView(entry.Entered(), VectorSource::source,
                                          VectorSource::Target(handle.Cell(), Keys().KeyOf(name))));
    } else {
        ReturnObject(info, MakeColorView(entry.Entered(), ColorSource::source,
                                         ColorSource::Target(handle.Cell(), Keys().KeyOf(name))));
    }
}

// The assigned value as the field of `kind` stores it; nothing when the
// conversion throws (the exception goes on to the script) or, for vectors and
// colours, when undefined or null is assigned.
template <PropertyKind kind> auto Converted(v8::Isolate* isolate, v8::Local<v8::Value> assigned) {
    const v8::Local<v8::Context> context = isolate->GetCurrentContext();
    if constexpr (kind == PropertyKind::Bool) {
        return std::optional<bool>(assigned->BooleanValue(isolate));
    } else if constexpr (kind == PropertyKind::Unsigned || kind == PropertyKind::Int) {
        // IntegerValue truncates toward zero, and the casts keep the low 32 bits. So -1 stores
        // 4294967295, which an Int field reads back as -1, and 4294967301 stores 5.
        int64_t whole;
        if (!assigned->IntegerValue(context).To(&whole))
            return std::optional<uint32_t>();
        return std::optional<uint32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
    } else if constexpr (kind == PropertyKind::Float) {
        double number;
        if (!assigned->NumberValue(context).To(&number))
            return std::optional<float>();
        // Narrowing to float rounds, so 0.1 stores as the nearest float.
        return std::optional<float>(static_cast<float>(number));
    } else if constexpr (kind == PropertyKind::String) {
        v8::Local<v8::String> text;
        if (!assigned->ToString(context).ToLocal(&text))
            return std::optional<std::string>();
        return std::optional<std::string>(ToStdString(isolate, text));
    } else if constexpr (kind == PropertyKind::Vector) {
        return ScriptToVec2(isolate, assigned);
    } else {
        return ScriptToColor(isolate, assigned);
    }
}

template <PropertyKind kind>
void SetProperty(v8::Local<v8::Name> property, v8::Local<v8::Value> assigned, const Setter& info) {
    v8::Isolate* isolate = info.GetIsolate();
    ScriptEntry entry(info);
    const std::string name = ToStdString(isolate, property);
    // Converting may run script that removes the component or moves it, so
    // the component is found only once the value is ready.
    const auto value = Converted<kind>(isolate, assigned);
    if (!value)
        return;
    Component* component = ComponentOf(info).Get();
    if (!component)
        return;
    // The stored type comes from Converted's optional, so it matches the field that kind
    // describes.
    if (void* field = FieldOf(*component, name, kind)) {
        using Stored = typename std::decay_t<decltype(value)>::value_type;
        *static_cast<Stored*>(field) = *value;
    }
}

template <PropertyKind kind>
void AddAccessor(v8::Local<v8::ObjectTemplate> made, v8::Local<v8::Name> name,
                 v8::Local<v8::Value> data) {
    // The same data reaches both the getter and the setter, and both read it through TypeOf.
    made->SetAccessor(name, GetProperty<kind>, SetProperty<kind>, data);
}

} // namespace

void BindComponentProperties(v8::Local<v8::ObjectTemplate> made, const ScriptType& type,
                             const std::string& typeName) {
    // With no game, or with an unregistered type name, the template gets no property accessors.
    const ComponentType* registered = game ? game->FindComponentType(typeName) : nullptr;
    if (!registered)
        return;
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    // The External holds a non-const pointer, but TypeOf only reads through a const reference.
    const v8::Local<v8::External> data = v8::External::New(isolate, const_cast<ScriptType*>(&type));
    for (const auto& [propertyName, info] : registered->properties) {
        const v8::Local<v8::Name> name = ScriptString(isolate, propertyName);
        // VisitKind passes a tag for the kind. Tag::hasValue leaves out kinds that have no value
        // to read or write.
        VisitKind(info.kind, [&](auto tag) {
            using Tag = decltype(tag);
            // Scripts cannot read or write point lists.
            if constexpr (Tag::hasValue && Tag::kind != PropertyKind::PointList)
                AddAccessor<Tag::kind>(made, name, data);
        });
    }
}

} // namespace Trel
