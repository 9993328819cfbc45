#include "audio/sound_emitter.h"
#include "audio/sound_manager.h"
#include "core/entity.h"
#include "core/event_system.h"
#include "core/game.h"
#include "core/space.h"
#include "graphics/graphics_manager.h"
#include "graphics/window.h"
#include "input/input.h"
#include "physics/collision_table.h"
#include "physics/rigid_body.h"
#include "script/script_object.h"
#include "script/script_values.h"

namespace Trel {

namespace {

using Method = v8::FunctionCallbackInfo<v8::Value>;
using Getter = v8::PropertyCallbackInfo<v8::Value>;
using Setter = v8::PropertyCallbackInfo<void>;

// The callbacks, apart from the game's own functions of the same names.
namespace api {

// The entity object of the entity, or undefined when there is none.
void ReturnEntity(const Method& info, Entity* entity) {
    if (entity)
        ReturnObject(info, entity->ScriptObject());
}

// An argument as a report names it, without running any conversion of the
// script's own.
std::string Described(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    if (value->IsString())
        return "\"" + ToStdString(isolate, value) + "\"";
    if (value->IsFunction())
        return "a function";
    if (value->IsSymbol())
        return "a symbol";
    if (value->IsObject())
        return Entity::scriptTemplate.type.Owns(value) ? "an entity's object" : "an object";
    return ToStdString(isolate, value);
}

void Connect(const Method& info) {
    v8::Isolate* isolate = info.GetIsolate();
    ScriptEntry entry(info);
    const std::string kind = ToStdString(isolate, info[1]);
    const std::string eventName = ToStdString(isolate, info[2]);
    // A mistake is named at the call and connects nothing: a listener made of
    // misplaced arguments would fail only later, at every dispatch, far from
    // the line that made it.
    const std::string title =
        info[2]->IsString() ? "Trel.Connect(" + eventName + ") Error: " : "Trel.Connect Error: ";
    const auto refuse = [&](const std::string& what) {
        ReportScriptMistake(isolate, title, what + "; nothing is connected.");
    };
    const v8::Local<v8::Value> owner = info[0];
    const v8::Local<v8::Value> target = info[3];
    const ScriptType& entityType = Entity::scriptTemplate.type;
    const bool forGame = kind == "game";
    const bool forSpace = kind == "space";
    if (!owner->IsObject())
        return refuse("the owner (first argument) is " + Described(isolate, owner) +
                      ", not an object");
    if (!forGame && !forSpace && kind != "entity")
        return refuse("the kind (second argument) is " + Described(isolate, info[1]) +
                      ", not \"game\", \"space\" or \"entity\"");
    // Any engine object will do as a game listener's target; only the owner
    // matters.
    if (forGame ? !IsEngineObject(target) : !entityType.Owns(target))
        return refuse(
            "the target (fourth argument) is " + Described(isolate, target) + ", not " +
            (forGame ? "an engine object (an entity's object will do)" : "an entity's object"));
    // A space's listener comes after the space's name, or a null for the
    // target's own space.
    const v8::Local<v8::Value> listener = info[forSpace ? 5 : 4];
    if (!listener->IsFunction())
        return refuse("the listener (" + std::string(forSpace ? "sixth" : "fifth") +
                      " argument) is " + Described(isolate, listener) + ", not a function; " +
                      (forSpace ? "a \"space\" connection takes the space's name, or null for "
                                  "the target's own space, fifth and the listener sixth"
                                : (forGame ? "a \"game\"" : "an \"entity\"") +
                                      std::string(" connection takes the listener fifth")));
    const v8::Local<v8::Function> callback = listener.As<v8::Function>();
    if (forGame) {
        game->events->Connect(callback, owner.As<v8::Object>(), eventName);
    } else if (forSpace) {
        Space* space = nullptr;
        if (info[4]->IsString()) {
            const std::string spaceName = ToStdString(isolate, info[4]);
            space = game->FindSpaceByName(spaceName);
            // Entities are initialised as their space is built, so a space
            // listed later in the level is not there yet.
            if (!space)
                return refuse("the space's name (fifth argument) \"" + spaceName +
                              "\" names no space (yet: a level makes its spaces in the "
                              "order it lists them)");
        } else if (Entity* entity = CellOf<Entity>(target, entityType).Get()) {
            space = entity->space;
        }
        if (space && space->events)
            space->events->Connect(callback, owner.As<v8::Object>(), eventName);
    } else {
        Entity* entity = CellOf<Entity>(target, entityType).Get();
        if (!entity || !entity->events)
            return;
        // Reading the owner's id can run script that destroys the entity,
        // which lets go of its table; the listener then goes with it.
        const std::shared_ptr<EventSystem> events = entity->events;
        events->Connect(callback, owner.As<v8::Object>(), eventName);
    }
}

void FindEntityByID(const Method& info) {
    ScriptEntry entry(info);
    ReturnEntity(info, game->FindEntityByID(ToInt32(info.GetIsolate(), info[0])).Get());
}

void FindEntityByLinkID(const Method& info) {
    ScriptEntry entry(info);
    ReturnEntity(info, game->FindEntityByLinkID(ToInt32(info.GetIsolate(), info[0])).Get());
}

bool IsGroup(int32_t group) {
    return group >= 0 && group < collisionGroups;
}

void GetCollisionTableState(const Method& info) {
    ScriptEntry entry(info);
    const int32_t a = ToInt32(info.GetIsolate(), info[0]);
    const int32_t b = ToInt32(info.GetIsolate(), info[1]);
    if (IsGroup(a) && IsGroup(b))
        info.GetReturnValue().Set(collisionTable[a][b]);
}

void SetCollisionTableState(const Method& info) {
    ScriptEntry entry(info);
    const int32_t a = ToInt32(info.GetIsolate(), info[0]);
    const int32_t b = ToInt32(info.GetIsolate(), info[1]);
    const int32_t state = ToInt32(info.GetIsolate(), info[2]);
    if (!IsGroup(a) || !IsGroup(b))
        return;
    // Kept symmetric, so the order in which the collision step meets a pair
    // does not matter.
    collisionTable[a][b] = state;
    collisionTable[b][a] = state;
}

void GetUniqueIDFromLinkID(const Method& info) {
    ScriptEntry entry(info);
    info.GetReturnValue().Set(game->GetUniqueIDFromLinkID(ToInt32(info.GetIsolate(), info[0])));
}

void CastRay(const Method& info) {
    v8::Isolate* isolate = info.GetIsolate();
    ScriptEntry entry(info);
    const std::optional<Vector2> origin = ScriptToVec2(isolate, info[0]);
    const std::optional<Vector2> direction = ScriptToVec2(isolate, info[1]);
    if (!origin || !direction)
        return;
    // Taken as unsigned: a negative count sets no limit.
    const auto most = static_cast<uint32_t>(ToInt32(isolate, info[2]));
    const std::vector<Handlet<Entity>> hits = RigidBody::CastRay(*origin, *direction, most);
    std::vector<v8::Local<v8::Value>> objects;
    for (const Handlet<Entity>& hit : hits) {
        const v8::Local<v8::Object> object = hit->ScriptObject();
        if (object.IsEmpty())
            objects.push_back(v8::Undefined(isolate));
        else
            objects.push_back(object);
    }
    // A ray that hits nothing answers [0], not an empty array.
    if (objects.empty())
        objects.push_back(v8::Integer::New(isolate, 0));
    info.GetReturnValue().Set(v8::Array::New(isolate, objects.data(), objects.size()));
}

void QuitGame(const Method&) {
    // The loop ends after this frame, and no level change or restart asked
    // for in the same frame follows: it would start on a closing game.
    game->Quit();
}

void PauseAllExcept(const Method& info) {
    v8::Isolate* isolate = info.GetIsolate();
    ScriptEntry entry(info);
    if (info.Length() >= 1) {
        game->PauseAllExcept(ToStdString(isolate, info[0]));
        return;
    }
    // Without a name, the space of the receiver's entity keeps running: a
    // script component passes itself as the receiver.
    v8::Local<v8::Value> ownerId;
    if (!info.This()->Get(entry.Entered(), ScriptString(isolate, "owner_id")).ToLocal(&ownerId))
        return;
    const Entity* owner = game->FindEntityByID(ToInt32(isolate, ownerId)).Get();
    if (owner && owner->space)
        game->PauseAllExcept(owner->space->name);
}

void UnpauseAll(const Method&) {
    for (Space& space : game->spaces)
        space.paused = false;
}

void IsFullScreen(const Method& info) {
    if (game->graphics)
        info.GetReturnValue().Set(game->graphics->fullscreenWanted);
}

void SetFullScreen(const Method& info) {
    const bool wanted = ToBool(info.GetIsolate(), info[0]);
    if (game->graphics)
        game->graphics->fullscreenWanted = wanted;
}

void CheckInputMethod(const Method& info) {
    info.GetReturnValue().Set(static_cast<int32_t>(Input::inputMethod));
}

void PauseAllSounds(const Method&) {
    if (game->sound)
        game->sound->SetPaused(true);
}

void UnpauseAllSounds(const Method&) {
    if (game->sound)
        game->sound->SetPaused(false);
}

void FindSpaceByName(const Method& info) {
    v8::Isolate* isolate = info.GetIsolate();
    ScriptEntry entry(info);
    if (Space* space = game->FindSpaceByName(ToStdString(isolate, info[0])))
        ReturnObject(info, space->ScriptObject());
}

void GetMousePosition(const Method& info) {
    ScriptEntry entry(info);
    const Space* main = game->FindSpaceByName("main");
    if (!main)
        return;
    v8::Local<v8::Object> position;
    // Should making it fail, its exception goes back to the caller.
    if (ScriptPoint(entry.Entered(), MouseToWorld(*main)).ToLocal(&position))
        info.GetReturnValue().Set(position);
}

void SetDebugMessageSetting(const Method& info) {
    ScriptEntry entry(info);
    game->debugMessageSetting = ToInt32(info.GetIsolate(), info[0]);
}

void LoadLevel(const Method& info) {
    ScriptEntry entry(info);
    // A missing name asks for the level "undefined", which the loader then
    // reports missing.
    game->nextLevel = ToStdString(info.GetIsolate(), info[0]);
    game->levelChange = true;
    game->editMode = false;
}

void DispatchEvent(const Method& info) {
    ScriptEntry entry(info);
    const std::string eventName = ToStdString(info.GetIsolate(), info[0]);
    game->events->Dispatch(info[1], eventName);
}

} // namespace api

void GetTimeScale(v8::Local<v8::Name>, const Getter& info) {
    info.GetReturnValue().Set(static_cast<double>(game->timeScale));
}

void SetTimeScale(v8::Local<v8::Name>, v8::Local<v8::Value> value, const Setter& info) {
    ScriptEntry entry(info);
    game->timeScale = ToFloat(info.GetIsolate(), value);
}

void GetClientWidth(v8::Local<v8::Name>, const Getter& info) {
    if (game->window)
        info.GetReturnValue().Set(game->window->width);
}

void GetClientHeight(v8::Local<v8::Name>, const Getter& info) {
    if (game->window)
        info.GetReturnValue().Set(game->window->height);
}

void GetCurrentLevel(v8::Local<v8::Name>, const Getter& info) {
    info.GetReturnValue().Set(ScriptString(info.GetIsolate(), game->currentLevel));
}

template <bool* Switch> void GetSwitch(v8::Local<v8::Name>, const Getter& info) {
    info.GetReturnValue().Set(*Switch);
}

template <bool* Switch>
void SetSwitch(v8::Local<v8::Name>, v8::Local<v8::Value> value, const Setter& info) {
    *Switch = ToBool(info.GetIsolate(), value);
}

void SetAccessor(v8::Local<v8::Context> context, v8::Local<v8::Object> object, const char* name,
                 v8::AccessorNameGetterCallback getter,
                 v8::AccessorNameSetterCallback setter = nullptr) {
    // An accessor without a setter ignores assignments, strict or not; the
    // script's assignment never replaces it.
    object->SetAccessor(context, ScriptString(context->GetIsolate(), name), getter, setter).Check();
}

} // namespace

void Game::BindGameApi(v8::Local<v8::Context> context) {
    v8::Isolate* isolate = context->GetIsolate();
    const v8::Local<v8::Object> api = v8::Object::New(isolate);
    SetMethod(context, api, "Connect", api::Connect);
    SetMethod(context, api, "FindEntityByID", api::FindEntityByID);
    SetMethod(context, api, "GetCollisionTableState", api::GetCollisionTableState);
    SetMethod(context, api, "SetCollisionTableState", api::SetCollisionTableState);
    SetMethod(context, api, "FindEntityByLinkID", api::FindEntityByLinkID);
    SetMethod(context, api, "GetUniqueIDFromLinkID", api::GetUniqueIDFromLinkID);
    SetMethod(context, api, "CastRay", api::CastRay);
    SetMethod(context, api, "QuitGame", api::QuitGame);
    SetMethod(context, api, "PauseAllExcept", api::PauseAllExcept);
    SetMethod(context, api, "UnpauseAll", api::UnpauseAll);
    SetMethod(context, api, "IsFullScreen", api::IsFullScreen);
    SetMethod(context, api, "SetFullScreen", api::SetFullScreen);
    SetMethod(context, api, "CheckInputMethod", api::CheckInputMethod);
    SetMethod(context, api, "PauseAllSounds", api::PauseAllSounds);
    SetMethod(context, api, "UnpauseAllSounds", api::UnpauseAllSounds);
    SetMethod(context, api, "FindSpaceByName", api::FindSpaceByName);
    SetMethod(context, api, "GetMousePosition", api::GetMousePosition);
    SetMethod(context, api, "SetDebugMessageSetting", api::SetDebugMessageSetting);
    SetMethod(context, api, "LoadLevel", api::LoadLevel);
    SetMethod(context, api, "DispatchEvent", api::DispatchEvent);
    SetAccessor(context, api, "timeScale", GetTimeScale, SetTimeScale);
    SetAccessor(context, api, "clientWidth", GetClientWidth);
    SetAccessor(context, api, "clientHeight", GetClientHeight);
    SetAccessor(context, api, "currentLevel", GetCurrentLevel);
    SetAccessor(context, api, "playMusic", GetSwitch<&SoundEmitter::playMusic>,
                SetSwitch<&SoundEmitter::playMusic>);
    SetAccessor(context, api, "playSoundEffects", GetSwitch<&SoundEmitter::playSoundEffects>,
                SetSwitch<&SoundEmitter::playSoundEffects>);
    api->Set(context, ScriptString(isolate, "Debugging"), v8::True(isolate)).Check();
    context->Global()->Set(context, ScriptString(isolate, "Trel"), api).Check();
}

} // namespace Trel
