/*
 * Exposes entities to scripts. Getters give named components, the space, the transform, the click
 * record and the name. Methods fetch module or kept component objects, test for a component,
 * dispatch events, destroy the entity, test visibility and follow another entity. Entity and
 * component objects hold their owner's cell, so a kept object reads as gone once its owner dies.
 * The transform view also holds the cell's generation. Each callback converts its arguments before
 * it resolves the receiver, because a conversion may run script that destroys it. BindScript
 * installs the callbacks, and ScriptObject, TransformObject and Component::ScriptObject hand the
 * objects out.
 */
#include "core/component.h"
#include "core/console_log.h"
#include "core/entity.h"
#include "core/event_system.h"
#include "core/game.h"
#include "core/space.h"
#include "graphics/sprite.h"
#include "script/script_values.h"
#include "script/transform_object.h"
#include "script/user_component.h"

namespace Trel {

ScriptTemplate Entity::scriptTemplate("Entity");

namespace {
Transform* WholeTransform(Entity& entity, int32_t) {
    return &entity.transform;
}
// Key 0 picks the translation and any other key picks the scale, matching the key passed by
// TransformObject below.
Vector2* TransformPart(Entity& entity, int32_t key) {
    return key == 0 ? &entity.transform.translation : &entity.transform.scale;
}
// Connects the entity's whole transform and its two vector parts to the shared transform-object
// code.
const TransformSource entityTransform{
    CellViewSource<Entity, Transform, WholeTransform>::source,
    CellViewSource<Entity, Vector2, TransformPart>::source,
};

// The entity an entity object stands for; null when the value is not one or
// its entity is gone.
Entity* EntityIn(v8::Local<v8::Value> value) {
    return CellOf<Entity>(value, Entity::scriptTemplate.type).Get();
}
// The same for an accessor's holder.
Entity* HeldEntity(v8::Local<v8::Object> holder) {
    // Accessor callbacks see the holder object rather than a value, hence this separate lookup.
    return HolderCellOf<Entity>(holder, Entity::scriptTemplate.type).Get();
}

// The callbacks, named as scripts call them.
namespace calls {

// "RigidBody", "Sprite" and the other component accessors: the accessor's
// name is the component's type name.
void GetComponentObject(v8::Local<v8::Name> property,
                        const v8::PropertyCallbackInfo<v8::Value>& info) {
    const ScriptCall<HeldEntity> call(info);
    const std::string typeName = ToStdString(info.GetIsolate(), property);
    Entity* entity = call.Receiver();
    if (!entity)
        return;
    // An entity without that component returns undefined; otherwise the component's own
    // ScriptObject is returned, which is empty for a dead component.
    if (Component* component = entity->GetComponent(typeName).Get())
        ReturnObject(info, component->ScriptObject());
}

void GetSpace(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    const ScriptCall<HeldEntity> call(info);
    const Entity* entity = call.Receiver();
    if (entity && entity->space)
        ReturnObject(info, entity->space->ScriptObject());
}

void GetClickable(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    OnReceiver<HeldEntity>(
        info, [&](Entity& entity) { ReturnObject(info, Clickable::ScriptObject(entity)); });
}

void GetTransform(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    OnReceiver<HeldEntity>(info,
                           [&](Entity& entity) { ReturnObject(info, entity.TransformObject()); });
}

void GetName(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    OnReceiver<HeldEntity>(info, [&](const Entity& entity) {
        info.GetReturnValue().Set(ScriptString(info.GetIsolate(), entity.name));
    });
}

// The module object of the entity's script component of the type.
void GetModule(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<EntityIn> call(info);
    const std::string typeName = ToStdString(info.GetIsolate(), info[0]);
    const Entity* entity = call.Receiver();
    if (!entity)
        return;
    Component* component = entity->GetComponent(typeName).Get();
    // A built-in component of that name gives undefined, since only user components have a module
    // object.
    if (component && component->kind == ComponentKind::User)
        ReturnObject(info, static_cast<UserComponent*>(component)->ModuleObject());
}

void GetComponentKept(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<EntityIn> call(info);
    const std::string typeName = ToStdString(info.GetIsolate(), info[0]);
    const Entity* entity = call.Receiver();
    if (!entity)
        return;
    // Only an object made earlier is given: asking does not make one.
    if (const Component* component = entity->GetComponent(typeName).Get())
        ReturnObject(info, component->KeptInstance());
}

void HasComponent(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<EntityIn> call(info);
    const std::string typeName = ToStdString(info.GetIsolate(), info[0]);
    if (const Entity* entity = call.Receiver())
        info.GetReturnValue().Set(entity->HasComponent(typeName));
}

void DispatchEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<EntityIn> call(info);
    const std::string eventName = ToStdString(info.GetIsolate(), info[0]);
    const Entity* entity = call.Receiver();
    // Entities without an event table ignore the dispatch.
    if (!entity || !entity->events)
        return;
    // A listener may destroy the entity, which lets go of its table.
    const std::shared_ptr<EventSystem> events = entity->events;
    events->Dispatch(info[1], eventName);
}

void Destroy(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<EntityIn> call(info);
    Entity* entity = call.Receiver();
    if (!entity)
        return;
    // Debug settings 1 and 2 log each destruction to the console before it happens.
    if (game->debugMessageSetting == 1 || game->debugMessageSetting == 2) {
        ConsolePrint(entity->name, ConsoleColor::grey, ConsoleColor::black);
        ConsolePrintLine(" has been destroyed by v8", ConsoleColor::grey, ConsoleColor::black);
    }
    // An entity destroying itself from its own running listener stays usable
    // until the listener returns; the dispatch then destroys it.
    if (!game->dispatchStack.empty() && game->dispatchStack.back() == entity->id)
        entity->destroyRequested = true;
    else
        entity->Destroy();
}

void OnScreen(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<EntityIn> call(info);
    const Entity* entity = call.Receiver();
    if (entity && entity->space)
        info.GetReturnValue().Set(Sprite::IsOnScreen(*entity->space, *entity));
}

void FollowEntity(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    const ScriptCall<EntityIn> call(info);
    // The offset is converted first, before either entity is resolved, because conversion can run
    // script.
    const Vector2 offset{ToFloat(isolate, info[1]), ToFloat(isolate, info[2])};
    Entity* entity = call.Receiver();
    // The receiver may follow itself; it then moves to its own position plus the offset.
    const Entity* other = EntityIn(info[0]);
    if (!entity || !other)
        return;
    const Transform& followed = other->transform;
    // Previous and current translations are both shifted, so this pair keeps the same relation as
    // the followed pair; for example, followed at (10, 4) with offset (2, -1) puts this entity at
    // (12, 3).
    entity->transform.previousTranslation = {followed.previousTranslation.x + offset.x,
                                             followed.previousTranslation.y + offset.y};
    entity->transform.translation = {followed.translation.x + offset.x,
                                     followed.translation.y + offset.y};
}

} // namespace calls
} // namespace

void Entity::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> made = scriptTemplate.Build(isolate);
    // All component getters share GetComponentObject, which uses the property name as the type
    // name, so each new component type needs its name listed here.
    AddGetters(made, {
                         {"RigidBody", calls::GetComponentObject},
                         {"Sprite", calls::GetComponentObject},
                         {"ParticleEmitter", calls::GetComponentObject},
                         {"Animator", calls::GetComponentObject},
                         {"space", calls::GetSpace},
                         {"transform", calls::GetTransform},
                         {"Clickable", calls::GetClickable},
                         {"SoundEmitter", calls::GetComponentObject},
                         {"name", calls::GetName},
                     });
    AddMethods(made, {
                         {"GetModule_CPP", calls::GetModule},
                         {"GetComponent", calls::GetComponentKept},
                         {"HasComponent", calls::HasComponent},
                         {"DispatchEvent", calls::DispatchEvent},
                         {"Destroy", calls::Destroy},
                         {"OnScreen", calls::OnScreen},
                         {"FollowEntity", calls::FollowEntity},
                     });
}

void Entity::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

// An entity's objects are bound when they are made, and stay bound as they
// are: all they hold is the entity's cell, which the entity keeps for life.
v8::Local<v8::Object> Entity::ScriptObject() {
    // A dead entity yields an empty handle, which the getters turn into undefined.
    if (!alive)
        return {};
    // A kept object is returned as it is, so scripts see one object per entity for as long as it
    // is kept.
    if (const v8::Local<v8::Object> kept = KeptInstance(); !kept.IsEmpty())
        return kept;
    return HandOut(*this, scriptTemplate, [&](v8::Local<v8::Object> object) {
        BindCell(object, scriptTemplate.type, cell.Cell());
    });
}

v8::Local<v8::Object> Entity::TransformObject() {
    if (!alive)
        return {};
    if (const v8::Local<v8::Object> kept = transformObject.KeptInstance(); !kept.IsEmpty())
        return kept;
    // The view carries the cell and its generation with key 0, so it can tell a reused cell from
    // the entity it was made for.
    return Trel::TransformObject(transformObject, entityTransform,
                                 {cell.Cell(), cell.Generation(), 0});
}

v8::Local<v8::Object> Component::ScriptObject() {
    ScriptTemplate* made = ObjectTemplate();
    // A component with no template, or a dead one, gives an empty handle.
    if (!made || !alive)
        return {};
    return HandOut(*this, *made, [&](v8::Local<v8::Object> object) {
        BindCell(object, made->type, cell.Cell());
    });
}

} // namespace Trel
