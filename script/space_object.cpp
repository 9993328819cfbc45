/*
 * Binds the Space type to scripts: a template named "Space" gets two getters and eight methods,
 * and each callback finds its space through SpaceIn before acting on it. Callbacks that first
 * convert arguments, which may run script, build a ScriptCall and ask it for the receiver only
 * after the conversions, so a space removed meanwhile is never touched. Space::ScriptObject and
 * Space::CameraObject hand out the objects bound to the space and to its camera. Arrays returned
 * to scripts are built from complete element lists.
 */
#include "core/entity.h"
#include "core/event_system.h"
#include "core/space.h"
#include "script/script_object.h"
#include "script/script_values.h"

#include <iterator>
#include <optional>
#include <vector>

namespace Trel {

// BindScript builds this template and ReleaseScriptTemplate frees it; SpaceIn and ScriptObject
// both use its type.
ScriptTemplate Space::scriptTemplate("Space");

namespace {

// The space a space object stands for; null when the value is not one or its
// space is gone.
Space* SpaceIn(v8::Local<v8::Value> value) {
    // Only objects bound under the Space template's type count; the camera object is bound under
    // Camera's type instead.
    return AddressOf<Space>(value, Space::scriptTemplate.type);
}

// The callbacks, named as scripts call them.
namespace calls {

void GetCamera(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    // Returns the object from CameraObject, which is bound to the space's camera rather than to
    // the space.
    OnReceiver<SpaceIn>(info, [&](Space& space) { ReturnObject(info, space.CameraObject()); });
}

void GetPaused(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    OnReceiver<SpaceIn>(info, [&](const Space& space) { info.GetReturnValue().Set(space.paused); });
}

void DispatchEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<SpaceIn> call(info);
    // Converted before the receiver is looked up, because the conversion may run a script's
    // toString that removes the space. A failed conversion gives an empty name rather than a
    // pending exception.
    const std::string eventName = ToStdString(info.GetIsolate(), info[0]);
    const Space* space = call.Receiver();
    if (!space)
        return;
    // The copied shared pointer keeps the event system alive while Dispatch runs, even if the
    // space lets go of its own pointer meanwhile.
    const std::shared_ptr<EventSystem> events = space->events;
    events->Dispatch(info[1], eventName);
}

// A property of a description; empty when reading it threw (the exception
// goes on to the calling script).
v8::MaybeLocal<v8::Value> Read(v8::Local<v8::Object> object, const char* key) {
    v8::Isolate* isolate = object->GetIsolate();
    // A new key string is made on each call, and the Get may run a getter of the script's own.
    return object->Get(isolate->GetCurrentContext(), ScriptString(isolate, key));
}

// What a "CreateEntity" description asks for, read whole before anything is
// made.
struct Description {
    std::string name;
    std::optional<std::string> archetype;
    std::optional<Vector2> position;
};

// Reads in a fixed order, so a script's getters run in that order: whether "archetype" exists,
// then "name", "archetype" and "position". Any read that throws ends the whole read with nullopt
// and leaves the exception pending.
std::optional<Description> ReadDescription(v8::Isolate* isolate, v8::Local<v8::Object> object) {
    const v8::Local<v8::Context> context = isolate->GetCurrentContext();
    Description description;
    bool hasArchetype = false;
    // Has counts inherited properties too. An archetype that is present with the value undefined
    // still counts, and is then converted to its text.
    if (!object->Has(context, ScriptString(isolate, "archetype")).To(&hasArchetype))
        return std::nullopt;
    v8::Local<v8::Value> value;
    if (!Read(object, "name").ToLocal(&value))
        return std::nullopt;
    // ToStdString never fails, so a name of any value becomes some text.
    description.name = ToStdString(isolate, value);
    if (hasArchetype) {
        if (!Read(object, "archetype").ToLocal(&value))
            return std::nullopt;
        description.archetype = ToStdString(isolate, value);
    }
    if (!Read(object, "position").ToLocal(&value))
        return std::nullopt;
    // A position that is not an object is ignored. An object whose x or y read throws fails the
    // whole description.
    if (value->IsObject()) {
        description.position = ScriptToVec2(isolate, value);
        if (!description.position)
            return std::nullopt;
    }
    return description;
}

void CreateEntity(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    const ScriptCall<SpaceIn> call(info);
    // Anything but an object makes nothing, and the call returns undefined.
    if (!info[0]->IsObject())
        return;
    const std::optional<Description> description =
        ReadDescription(isolate, info[0].As<v8::Object>());
    // Looked up only after the description is read, since reading it ran script.
    Space* space = call.Receiver();
    if (!description || !space)
        return;
    // An archetype name selects CreateEntityAt with an empty second argument; otherwise
    // CreateEntity gets the name alone.
    const Handlet<Entity> made =
        description->archetype
            ? space->CreateEntityAt(description->name, {}, *description->archetype)
            : space->CreateEntity(description->name);
    // The archetype's script components ran script, and their initialisation
    // runs more: either may have destroyed the entity.
    Entity* entity = made.Get();
    if (!entity)
        return;
    // The position is set before the components initialise, so their initialisation sees it.
    if (description->position)
        entity->transform.translation = *description->position;
    entity->InitializeComponents();
    // Looked up again, because InitializeComponents can run script that destroys the entity.
    entity = made.Get();
    if (!entity)
        return;
    // Only an entity that survived initialisation gets ResetPrevious and is returned to the
    // caller.
    entity->transform.ResetPrevious();
    ReturnObject(info, entity->ScriptObject());
}

// The name index's entity for the first argument; null when none is alive.
Entity* IndexedEntity(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const std::string entityName = ToStdString(info.GetIsolate(), info[0]);
    const Space* space = SpaceIn(info.Holder());
    // Uses the holder directly, with no ScriptCall. The name is converted first, so a space
    // removed by that conversion gives null.
    return space ? space->FindEntityByName(entityName).Get() : nullptr;
}

void FindEntityByName(const v8::FunctionCallbackInfo<v8::Value>& info) {
    ScriptEntry entry(info);
    if (Entity* entity = IndexedEntity(info))
        ReturnObject(info, entity->ScriptObject());
}

void FindIDByName(const v8::FunctionCallbackInfo<v8::Value>& info) {
    ScriptEntry entry(info);
    // Returns the numeric id rather than an object. When no entity has the name, nothing is set
    // and the call gives undefined.
    if (const Entity* entity = IndexedEntity(info))
        info.GetReturnValue().Set(entity->id);
}

// Arrays for scripts are made whole from their elements: filling an empty
// one would run the setters a script may have put on Array.prototype.
void ReturnEntities(const v8::FunctionCallbackInfo<v8::Value>& info,
                    const std::vector<Handlet<Entity>>& cells) {
    v8::Isolate* isolate = info.GetIsolate();
    std::vector<v8::Local<v8::Value>> elements;
    elements.reserve(cells.size());
    for (const Handlet<Entity>& cell : cells) {
        const v8::Local<v8::Object> object = cell->ScriptObject();
        // A cell whose entity has no script object becomes undefined, so the array's length always
        // equals the number of cells.
        elements.push_back(object.IsEmpty() ? v8::Local<v8::Value>(v8::Undefined(isolate))
                                            : v8::Local<v8::Value>(object));
    }
    info.GetReturnValue().Set(v8::Array::New(isolate, elements.data(), elements.size()));
}

void FindEntitiesByName(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<SpaceIn> call(info);
    const std::string entityName = ToStdString(info.GetIsolate(), info[0]);
    if (const Space* space = call.Receiver())
        ReturnEntities(info, space->FindEntitiesByName(entityName));
}

void GetAllEntities(const v8::FunctionCallbackInfo<v8::Value>& info) {
    OnReceiver<SpaceIn>(info,
                        [&](const Space& space) { ReturnEntities(info, space.GetAllEntities()); });
}

void GetParallaxLayers(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    const ScriptCall<SpaceIn> call(info);
    const Space* space = call.Receiver();
    if (!space)
        return;
    std::vector<v8::Local<v8::Value>> elements;
    elements.reserve(space->parallaxLayers.size());
    for (const ParallaxLayer& layer : space->parallaxLayers) {
        v8::Local<v8::Value> parts[] = {
            ScriptString(isolate, layer.name),
            v8::Number::New(isolate, layer.factor),
            v8::Boolean::New(isolate, layer.flag),
        };
        // Each layer becomes a three-element array holding its name, factor and flag, in that
        // order.
        elements.push_back(v8::Array::New(isolate, parts, std::size(parts)));
    }
    info.GetReturnValue().Set(v8::Array::New(isolate, elements.data(), elements.size()));
}

void GetParallaxOffset(const v8::FunctionCallbackInfo<v8::Value>& info) {
    OnReceiver<SpaceIn>(info, [&](const Space& space) {
        // Widened to double to become the script's number.
        info.GetReturnValue().Set(static_cast<double>(space.parallaxOffset));
    });
}

} // namespace calls
} // namespace

void Space::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> made = scriptTemplate.Build(isolate);
    AddGetters(made, {
                         {"camera", calls::GetCamera},
                         {"paused", calls::GetPaused},
                     });
    AddMethods(made, {
                         {"DispatchEvent", calls::DispatchEvent},
                         {"CreateEntity", calls::CreateEntity},
                         {"FindEntityByName", calls::FindEntityByName},
                         {"FindIDByName", calls::FindIDByName},
                         {"FindEntitiesByName", calls::FindEntitiesByName},
                         {"GetAllEntities", calls::GetAllEntities},
                         {"GetParallaxLayers", calls::GetParallaxLayers},
                         {"GetParallaxOffset", calls::GetParallaxOffset},
                     });
}

void Space::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

v8::Local<v8::Object> Space::ScriptObject() {
    return HandOut(*this, scriptTemplate, [&](v8::Local<v8::Object> object) {
        // The object is bound to this space's address, which SpaceIn later reads back.
        BindAddress(object, scriptTemplate.type, this);
    });
}

v8::Local<v8::Object> Space::CameraObject() {
    return HandOut(cameraObject, Camera::scriptTemplate, [&](v8::Local<v8::Object> object) {
        // Kept in the space's cameraObject but bound under the Camera template's type to the
        // address of the camera member.
        BindAddress(object, Camera::scriptTemplate.type, &camera);
    });
}

} // namespace Trel
