#include "core/event_system.h"

#include "core/console_log.h"
#include "core/entity.h"
#include "core/game.h"
#include "script/script_object.h"
#include "script/script_values.h"

#include <algorithm>
#include <optional>

namespace Trel {

namespace {
bool TracesEvents() {
    return game->debugMessageSetting == 1 || game->debugMessageSetting == 3;
}

Entity* Alive(const Handlet<Entity>& handle) {
    Entity* entity = handle.Get();
    return entity && entity->alive ? entity : nullptr;
}

Entity* AliveEntity(int32_t id) {
    return Alive(game->FindEntityByID(id));
}

// The entity `id` names. The one found before stands for the id while it
// lives: ids are not given again while their entity is registered under
// them. Only once it is gone is the id looked up again.
const Handlet<Entity>& FindEntity(Handlet<Entity>& known, int32_t id) {
    if (!Alive(known))
        known = game->FindEntityByID(id);
    return known;
}

void PrintDispatchHeader(const std::string& eventName) {
    ConsolePrintLine("\n" + std::string(42, '='), ConsoleColor::grey, ConsoleColor::black);
    ConsolePrint("Event \"" + eventName, ConsoleColor::grey, ConsoleColor::black);
    ConsolePrintLine("\" is being sent to", ConsoleColor::grey, ConsoleColor::black);
    ConsolePrintLine(std::string(42, '-'), ConsoleColor::grey, ConsoleColor::black);
}
} // namespace

int32_t Listener::Invoke(v8::Local<v8::Context> context, v8::Local<v8::Value> data,
                         const Handlet<Entity>& handle) {
    v8::Isolate* isolate = scriptIsolate;
    Entity* entity = handle.Get();
    if (!entity || context.IsEmpty())
        return -1;
    // The call may connect listeners to the list holding this one, moving
    // it: nothing of the listener is read after the call.
    const int32_t id = ownerId;
    const v8::Local<v8::Value> function = callback.Get(isolate);
    const v8::Local<v8::Value> receiver = owner.Get(isolate);

    game->dispatchStack.push_back(id);
    if (TracesEvents()) {
        ConsolePrint("Event dispatching to ", ConsoleColor::grey, ConsoleColor::black);
        ConsolePrintLine(entity->name, ConsoleColor::grey, ConsoleColor::black);
    }
    v8::Local<v8::Value> arguments[] = {entity->ScriptObject(), data};
    if (arguments[0].IsEmpty())
        arguments[0] = v8::Undefined(isolate);
    if (!function.IsEmpty()) {
        // The listener's result means nothing to the engine.
        const v8::MaybeLocal<v8::Value> result =
            function.As<v8::Function>()->Call(context, receiver, 2, arguments);
        (void)result;
    }
    game->dispatchStack.pop_back();

    Entity* after = handle.Get();
    return after && after->destroyRequested ? after->id : -1;
}

void EventSystem::Connect(v8::Local<v8::Function> callback, v8::Local<v8::Object> owner,
                          const std::string& eventName) {
    v8::Isolate* isolate = scriptIsolate;
    ScriptEntry entry(isolate);
    v8::Local<v8::Value> idValue;
    if (!owner->Get(isolate->GetCurrentContext(), ScriptString(isolate, "owner_id"))
             .ToLocal(&idValue))
        return; // the getter threw; the exception reaches the connecting script
    Listener listener;
    listener.ownerId = ToInt32(isolate, idValue);
    listener.entity = game->FindEntityByID(listener.ownerId);
    listener.callback.Set(isolate, callback.As<v8::Value>());
    listener.owner.Set(isolate, owner.As<v8::Value>());
    lists_[eventName].push_back(std::move(listener));
}

void EventSystem::Dispatch(v8::Local<v8::Value> data, const std::string& eventName) {
    v8::Isolate* isolate = scriptIsolate;
    if (!isolate)
        return;
    // Its handle scope keeps the few handles of each listener's call.
    ScriptEntry entry(isolate);
    const v8::Local<v8::Context> context = entry.Entered();
    const EventOwnerKind kind = ownerKind;
    const auto found = lists_.find(eventName);
    if (found == lists_.end())
        return;
    // Ids are never given again within a run: the handle found now stands
    // for the owner's id for the whole dispatch.
    const Handlet<Entity> tableOwner =
        kind == EventOwnerKind::Entity ? FindEntity(owner_, ownerId) : Handlet<Entity>();
    // Stays in place: lists are not erased while a dispatch runs.
    std::vector<Listener>& list = found->second;
    if (TracesEvents())
        PrintDispatchHeader(eventName);

    ++depth_;
    // Each listener's error is reported and cleared before the next one runs.
    v8::TryCatch caught(isolate);
    // By index: listeners connected during the walk are appended and reached.
    for (size_t i = 0; i < list.size(); ++i) {
        Listener& listener = list[i];
        if (listener.dropped)
            continue;
        int32_t destroyId = -1;
        const Handlet<Entity> handle = FindEntity(listener.entity, listener.ownerId);
        if (Alive(handle)) {
            destroyId = listener.Invoke(context, data, handle);
        } else {
            listener.callback.Reset();
            listener.owner.Reset();
            listener.dropped = true;
            hasDropped_ = true;
        }
        if (caught.HasCaught()) {
            ReportScriptError(isolate, caught, "Event(" + eventName + ") Error: ");
            caught.Reset();
        }
        if (destroyId >= 0) {
            if (Entity* doomed = AliveEntity(destroyId))
                doomed->Destroy();
        }
        if (kind == EventOwnerKind::Entity && !Alive(tableOwner))
            break;
    }
    if (--depth_ == 0 && hasDropped_)
        RemoveDropped();
}

void EventSystem::Clear() {
    if (lists_.empty())
        return;
    std::optional<ScriptEntry> entry;
    if (scriptIsolate)
        entry.emplace(scriptIsolate, ScriptEntry::Context::Skip);
    if (depth_ == 0) {
        lists_.clear();
        hasDropped_ = false;
        clearPending_ = false;
        return;
    }
    // A dispatch is walking one of the lists: empty them in place.
    for (auto& [name, list] : lists_) {
        for (Listener& listener : list) {
            listener.callback.Reset();
            listener.owner.Reset();
            listener.dropped = true;
        }
    }
    hasDropped_ = true;
    clearPending_ = true;
}

size_t EventSystem::ListenerCount(const std::string& eventName) const {
    const auto found = lists_.find(eventName);
    if (found == lists_.end())
        return 0;
    return static_cast<size_t>(std::count_if(found->second.begin(), found->second.end(),
                                             [](const Listener& each) { return !each.dropped; }));
}

void EventSystem::RemoveDropped() {
    for (auto at = lists_.begin(); at != lists_.end();) {
        std::erase_if(at->second, [](const Listener& each) { return each.dropped; });
        if (clearPending_ && at->second.empty())
            at = lists_.erase(at);
        else
            ++at;
    }
    hasDropped_ = false;
    clearPending_ = false;
}

} // namespace Trel
