/*
 * Lets a script define a component type. UserComponent::Create calls the Create function of the
 * global object named after the type, passing the entity id, then keeps the returned instance and
 * its Initialize and registers the component in the game's script component cells. Initialize
 * later calls that function with the entity's and the module's script objects. The typed getters
 * and setters read and write the instance's properties through OnInstance, which reports any
 * exception and falls back to a default. The module object's AddProperty registers property names
 * and kinds.
 */
#include "script/user_component.h"

#include "core/console_log.h"
#include "core/entity.h"
#include "core/game.h"
#include "script/script_values.h"

#include <memory>
#include <optional>
#include <unordered_map>

namespace Trel {

namespace {

constexpr const char* createErrorTitle = "JavaScript Create Error : ";
constexpr const char* initializeErrorTitle = "JavaScript Initialize Error : ";
// A getter or setter of the script's own on an instance property that the
// engine reads or writes.
constexpr const char* propertyErrorTitle = "JavaScript Property Error : ";

ScriptTemplate moduleTemplate("Module");

// Each script type's "Create" as the run's first creation of the type found
// it: what the script assigns later is not used in the same run.
std::unordered_map<std::string, KeptHandle<v8::Function>> createFunctionCache;

// The type's "Create"; empty, and reported, when there is none.
v8::Local<v8::Function> CreateFunctionOf(v8::Isolate* isolate, v8::Local<v8::Context> context,
                                         const std::string& typeName) {
    // An entry is used only while it still holds a function.
    if (const auto cached = createFunctionCache.find(typeName);
        cached != createFunctionCache.end() && !cached->second.IsEmpty())
        return cached->second.Get(isolate);
    // One TryCatch covers both reads, so an exception from a throwing getter is reported here and
    // not passed on.
    v8::TryCatch caught(isolate);
    v8::Local<v8::Value> type;
    // The global's property is read by the type's name, so a getter there runs as part of the
    // lookup.
    if (!context->Global()->Get(context, ScriptString(isolate, typeName)).ToLocal(&type)) {
        ReportScriptError(isolate, caught, createErrorTitle);
        return {};
    }
    if (!type->IsObject()) {
        ConsoleError(createErrorTitle, "The global object has no object named " + typeName +
                                           ", so no " + typeName + " component can be made.");
        return {};
    }
    v8::Local<v8::Value> create;
    if (!type.As<v8::Object>()->Get(context, ScriptString(isolate, "Create")).ToLocal(&create)) {
        ReportScriptError(isolate, caught, createErrorTitle);
        return {};
    }
    if (!create->IsFunction()) {
        ConsoleError(createErrorTitle, typeName + ".Create is not a function.");
        return {};
    }
    // operator[] makes the entry when it is absent, and Set fills it or replaces an empty one.
    createFunctionCache[typeName].Set(isolate, create.As<v8::Function>());
    return create.As<v8::Function>();
}

// The instance's "Initialize" when it has one, own or inherited; false when
// asking threw (reported).
bool ReadInitialize(v8::Isolate* isolate, v8::Local<v8::Context> context,
                    v8::Local<v8::Object> instance, v8::Local<v8::Value>* initialize) {
    v8::TryCatch caught(isolate);
    const v8::Local<v8::String> key = ScriptString(isolate, "Initialize");
    bool has = false;
    // Has also counts an inherited Initialize. When there is none, initialize stays empty and the
    // result is still true.
    if (instance->Has(context, key).To(&has) &&
        (!has || instance->Get(context, key).ToLocal(initialize)))
        return true;
    ReportScriptError(isolate, caught, createErrorTitle);
    return false;
}

void AddProperty(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    ScriptEntry entry(info);
    const std::string name = ToStdString(isolate, info[0]);
    // Only the low 32 bits of the integer pick the kind: 4294967297 gives the same kind as 1.
    const auto kind = static_cast<PropertyKind>(ToLow32Bits(isolate, info[1]));
    // Found only now: the conversions may have run script that removed it.
    Component* component = CellOf<Component>(info.Holder(), moduleTemplate.type).Get();
    if (component)
        component->properties.try_emplace(name, PropertySlot{kind, nullptr, false});
}

template <class V> std::optional<V> FromMaybe(v8::Maybe<V> maybe) {
    V value;
    return maybe.To(&value) ? std::optional<V>(value) : std::nullopt;
}

std::optional<bool> AsBool(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    // BooleanValue cannot fail, so this always has a value.
    return value->BooleanValue(isolate);
}
std::optional<int32_t> AsInt(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    const std::optional<int64_t> whole =
        FromMaybe(value->IntegerValue(isolate->GetCurrentContext()));
    if (!whole)
        return std::nullopt;
    // Keeps the low 32 bits and reads them as signed: 4294967295 gives -1, 3.7 gives 3 and NaN
    // gives 0.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*whole)));
}
std::optional<uint32_t> AsUnsigned(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    // Uint32Value wraps modulo 2^32, so -1 gives 4294967295.
    return FromMaybe(value->Uint32Value(isolate->GetCurrentContext()));
}
std::optional<float> AsFloat(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    const std::optional<double> number =
        FromMaybe(value->NumberValue(isolate->GetCurrentContext()));
    if (!number)
        return std::nullopt;
    return static_cast<float>(*number);
}
std::optional<std::string> AsString(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    v8::Local<v8::String> text;
    // An explicit ToString makes a Symbol throw here, and OnInstance reports that; ToStdString
    // alone would swallow the failure.
    if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text))
        return std::nullopt;
    return ToStdString(isolate, text);
}

} // namespace

Handlet<Component> UserComponent::Create(const std::string& typeName, Entity* entity) {
    v8::Isolate* isolate = scriptIsolate;
    // Nothing is made when there is no isolate or no entity, or when the entity is not alive.
    if (!isolate || !entity || !entity->alive)
        return {};
    ScriptEntry entry(isolate);
    const v8::Local<v8::Context> context = entry.Entered();
    if (context.IsEmpty())
        return {};
    // Script runs from here on and may destroy the entity: it is found again
    // through its handle afterwards.
    const Handlet<Entity> owner = entity->cell;
    // The entity id is Create's only argument, and the global object is its receiver.
    v8::Local<v8::Value> id = v8::Integer::New(isolate, entity->id);
    const v8::Local<v8::Function> create = CreateFunctionOf(isolate, context, typeName);
    if (create.IsEmpty())
        return {};
    v8::Local<v8::Value> made;
    {
        v8::TryCatch caught(isolate);
        // The scoped TryCatch reports and clears the exception thrown by Create.
        if (!create->Call(context, context->Global(), 1, &id).ToLocal(&made)) {
            ReportScriptError(isolate, caught, createErrorTitle);
            return {};
        }
    }
    if (!made->IsObject()) {
        // The returned value is shown as text; a Create that returns nothing shows as undefined.
        ConsoleError(createErrorTitle, typeName + ".Create returned " + ToStdString(isolate, made) +
                                           ", not an object.");
        return {};
    }
    const v8::Local<v8::Object> instance = made.As<v8::Object>();
    v8::Local<v8::Value> initialize;
    if (!ReadInitialize(isolate, context, instance, &initialize))
        return {};

    auto component = std::make_unique<UserComponent>();
    component->kind = ComponentKind::User;
    component->typeName = typeName;
    // The unique_ptr still owns the component here, so every early return below deletes it.
    component->KeepScriptObject(instance);
    // A missing Initialize leaves initialize_ empty, and Initialize then does nothing.
    if (!initialize.IsEmpty())
        component->initialize_.Set(isolate, initialize);
    // The defaults go through the instance's properties, which may be the
    // script's own setters.
    component->InitializeProperties();
    // The entity is found again through its handle, because the property defaults may have run
    // setters that destroyed it.
    const Entity* stillThere = owner.Get();
    if (!stillThere)
        return {};
    component->owner = owner;
    component->space = stillThere->space;
    component->alive = true;
    // The component is registered in the game's cells only once it is complete. Release then gives
    // up the unique_ptr's ownership, and the returned handle reaches the component through that
    // cell.
    component->cell = Handlet<Component>(game->scriptComponentCells.Acquire(component.get()));
    return component.release()->cell;
}

void UserComponent::Initialize() {
    v8::Isolate* isolate = scriptIsolate;
    if (!isolate || initialize_.IsEmpty())
        return;
    ScriptEntry entry(isolate);
    const v8::Local<v8::Context> context = entry.Entered();
    Entity* entity = owner.Get();
    if (context.IsEmpty() || !entity)
        return;
    // The entity's and module's objects, with undefined where either is empty, are Initialize's
    // two arguments; the instance is its receiver.
    v8::Local<v8::Value> arguments[] = {entity->ScriptObject(), ModuleObject()};
    for (v8::Local<v8::Value>& argument : arguments) {
        if (argument.IsEmpty())
            argument = v8::Undefined(isolate);
    }
    // Script components come alive only outside edit mode.
    if (game->editMode)
        return;
    const v8::Local<v8::Value> initialize = initialize_.Get(isolate);
    // Checked at call time, since initialize_ holds whatever Initialize held when the component
    // was created, function or not.
    if (!initialize->IsFunction()) {
        ConsoleError(initializeErrorTitle,
                     "The Initialize of a " + typeName + " component is not a function.");
        return;
    }
    const v8::Local<v8::Object> instance = KeptInstance();
    // The call may destroy the entity and this component with it: nothing of
    // the component is touched after it.
    v8::TryCatch caught(isolate);
    if (initialize.As<v8::Function>()->Call(context, instance, 2, arguments).IsEmpty())
        ReportScriptError(isolate, caught, initializeErrorTitle);
}

void UserComponent::Shutdown() {
    // A module object the script still holds stops reaching the component.
    module_.DetachScriptObject();
    // Once initialize_ is empty, a later Initialize call returns at once.
    initialize_.Reset();
    ReleaseScriptObject();
}

v8::Local<v8::Object> UserComponent::ModuleObject() {
    return HandOut(module_, moduleTemplate, [&](v8::Local<v8::Object> object) {
        // Bound to the component's cell rather than its address, so AddProperty finds the
        // component through that cell.
        BindCell(object, moduleTemplate.type, cell.Cell());
    });
}

void UserComponent::BindModuleScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    AddMethods(moduleTemplate.Build(isolate), {{"AddProperty", AddProperty}});
}

ComponentType ComponentType::ForScript(std::string name, PropertyTable properties) {
    // The lambda copies name before the std::move below empties it; reordering these would capture
    // a moved-from string.
    ComponentFactory factory = [name](Entity* entity) {
        return UserComponent::Create(name, entity);
    };
    return ComponentType(std::move(name), ComponentKind::User, std::move(factory),
                         std::move(properties));
}

void UserComponent::ReleaseScriptCache() {
    // Emptying the cache makes the next Create look up each type afresh.
    createFunctionCache.clear();
    moduleTemplate.Release();
}

template <class R, class Act>
R UserComponent::OnInstance(const std::string& name, PropertyKind kind, R fallback, Act act) {
    const auto found = properties.find(name);
    v8::Isolate* isolate = scriptIsolate;
    // A name never added through AddProperty, or added under another kind, gives the fallback
    // without running script: GetInt on a Float property gives 0.
    if (found == properties.end() || found->second.kind != kind || !isolate)
        return fallback;
    ScriptEntry entry(isolate);
    const v8::Local<v8::Context> context = entry.Entered();
    const v8::Local<v8::Object> instance = KeptInstance();
    if (context.IsEmpty() || instance.IsEmpty())
        return fallback;
    // The script's own getters, setters and conversions may remove this
    // component: nothing of it is touched after `act`.
    v8::TryCatch caught(isolate);
    // Each act returns nullopt when a read, write or conversion threw; OnInstance then reports the
    // error and returns the fallback.
    const std::optional<R> result = act(isolate, context, instance, ScriptString(isolate, name));
    if (!result) {
        ReportScriptError(isolate, caught, propertyErrorTitle);
        return fallback;
    }
    return *result;
}

template <class V, class Convert>
V UserComponent::ReadInstance(const std::string& name, PropertyKind kind, V fallback,
                              Convert convert) {
    return OnInstance(name, kind, fallback,
                      [&](v8::Isolate* isolate, v8::Local<v8::Context> context,
                          v8::Local<v8::Object> instance,
                          v8::Local<v8::String> key) -> std::optional<V> {
                          v8::Local<v8::Value> value;
                          // A getter of the script's own may run here, and its throw gives
                          // nullopt.
                          if (!instance->Get(context, key).ToLocal(&value))
                              return std::nullopt;
                          return convert(isolate, value);
                      });
}

template <class Make>
void UserComponent::WriteInstance(const std::string& name, PropertyKind kind, Make make) {
    OnInstance(name, kind, false,
               [&](v8::Isolate* isolate, v8::Local<v8::Context> context,
                   v8::Local<v8::Object> instance, v8::Local<v8::String> key) {
                   // The Set may run a setter of the script's own; a Set that returns Nothing
                   // counts as failed and is reported.
                   return instance->Set(context, key, make(isolate)).IsJust()
                              ? std::optional<bool>(true)
                              : std::nullopt;
               });
}

bool UserComponent::GetBool(const std::string& name) {
    // A boolean property reads as false when it is unregistered, of another kind or unreadable.
    return ReadInstance(name, PropertyKind::Bool, false, AsBool);
}
void UserComponent::SetBool(const std::string& name, bool value) {
    WriteInstance(name, PropertyKind::Bool,
                  [&](v8::Isolate* isolate) { return v8::Boolean::New(isolate, value); });
}
int32_t UserComponent::GetInt(const std::string& name) {
    return ReadInstance(name, PropertyKind::Int, int32_t{0}, AsInt);
}
void UserComponent::SetInt(const std::string& name, int32_t value) {
    WriteInstance(name, PropertyKind::Int,
                  [&](v8::Isolate* isolate) { return v8::Integer::New(isolate, value); });
}
uint32_t UserComponent::GetUnsigned(const std::string& name) {
    return ReadInstance(name, PropertyKind::Unsigned, uint32_t{0}, AsUnsigned);
}
void UserComponent::SetUnsigned(const std::string& name, uint32_t value) {
    WriteInstance(name, PropertyKind::Unsigned, [&](v8::Isolate* isolate) {
        return v8::Integer::NewFromUnsigned(isolate, value);
    });
}
float UserComponent::GetFloat(const std::string& name) {
    // The value is converted as a double, then narrowed to float.
    return ReadInstance(name, PropertyKind::Float, 0.0f, AsFloat);
}
void UserComponent::SetFloat(const std::string& name, float value) {
    WriteInstance(name, PropertyKind::Float, [&](v8::Isolate* isolate) {
        return v8::Number::New(isolate, static_cast<double>(value));
    });
}
std::string UserComponent::GetString(const std::string& name) {
    // A Symbol value is reported and gives empty text.
    return ReadInstance(name, PropertyKind::String, std::string(), AsString);
}
void UserComponent::SetString(const std::string& name, std::string value) {
    WriteInstance(name, PropertyKind::String,
                  [&](v8::Isolate* isolate) { return ScriptString(isolate, value); });
}

} // namespace Trel
