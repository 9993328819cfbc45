#pragma once

#include "core/entity.h"
#include "core/event_system.h"
#include "core/space.h"
#include "script_fixture.h"

#include <string>

namespace Trel::testing {

// A script world with a space "main" and test-only globals to reach event
// tables from script:
//   connect(kind, id, name, owner, callback)  kind "game", "space" or "entity"
//   dispatch(kind, id, name, data)
//   destroy(id)  as an entity's own Destroy: deferred while its listener runs
//   alive(id)
// and a global array `log` for listeners to write to.
struct EventWorld : ScriptWorld {
    void SetUp() override {
        ScriptWorld::SetUp();
        // As at the start of a run: the first entity gets id 0.
        nextEntityId = 0;
        space = &t.game->CreateSpace("main");
        SetGlobalFunction("connect", &ConnectCallback, this);
        SetGlobalFunction("dispatch", &DispatchCallback, this);
        SetGlobalFunction("destroy", &DestroyCallback, this);
        SetGlobalFunction("alive", &AliveCallback, this);
        Run("var log = [];");
    }

    void TearDown() override {
        // Spaces and their listeners go before the run's handles are counted.
        t.game->Shutdown();
        ScriptWorld::TearDown();
    }

    Entity& NewEntity(const std::string& name) { return *space->CreateEntity(name).Get(); }

    EventSystem* TableOf(v8::Local<v8::Value> kind, v8::Local<v8::Value> id) {
        const std::string which = ToStdString(isolate, kind);
        if (which == "game")
            return t.game->events.get();
        if (which == "space")
            return space->events.get();
        Entity* entity = EntityOf(id);
        return entity ? entity->events.get() : nullptr;
    }

    Entity* EntityOf(v8::Local<v8::Value> id) {
        const auto found = t.game->entitiesById.find(ToInt32(isolate, id));
        return found == t.game->entitiesById.end() ? nullptr : found->second.Get();
    }

    static void ConnectCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
        EventWorld& world = DataOf<EventWorld>(info);
        // As the game object's Connect, which refuses the others.
        if (!info[4]->IsFunction() || !info[3]->IsObject())
            return;
        if (EventSystem* table = world.TableOf(info[0], info[1]))
            table->Connect(info[4].As<v8::Function>(), info[3].As<v8::Object>(),
                           ToStdString(world.isolate, info[2]));
    }
    static void DispatchCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
        EventWorld& world = DataOf<EventWorld>(info);
        if (EventSystem* table = world.TableOf(info[0], info[1]))
            table->Dispatch(info[3], ToStdString(world.isolate, info[2]));
    }
    static void DestroyCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
        EventWorld& world = DataOf<EventWorld>(info);
        Entity* entity = world.EntityOf(info[0]);
        if (!entity)
            return;
        const auto& stack = world.t.game->dispatchStack;
        if (!stack.empty() && stack.back() == entity->id)
            entity->destroyRequested = true;
        else
            entity->Destroy();
    }
    static void AliveCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
        EventWorld& world = DataOf<EventWorld>(info);
        Entity* entity = world.EntityOf(info[0]);
        info.GetReturnValue().Set(entity != nullptr && entity->alive);
    }

    Space* space = nullptr;
};

} // namespace Trel::testing
