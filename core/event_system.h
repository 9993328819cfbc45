#pragma once

#include "core/handlet.h"
#include "core/scriptable.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Trel {

class Entity;

enum class EventOwnerKind : int32_t { Game = 0, Space = 1, Entity = 2 };

// One script function connected to an event name. It belongs to the entity
// whose id the connecting object carried as "owner_id": that entity's
// object is passed to every call, and the listener ends with it.
struct Listener {
    KeptHandle<v8::Value> callback;
    // The object that connected the listener; the receiver of every call.
    KeptHandle<v8::Value> owner;
    int32_t ownerId = 0;
    // The entity ownerId found when last looked up; while it reads alive it
    // is what a lookup of the id would find again.
    Handlet<Entity> entity;
    // Dropped while its list was being walked; taken out of the list once
    // no dispatch of the table is running.
    bool dropped = false;

    // Calls the listener in `context` with its entity's object and `data`;
    // `entity` is the handle its owner id finds. Runs inside its dispatch's
    // entry, and does nothing without a context. Returns the entity's id when
    // the entity asked to be destroyed during the call, else -1.
    int32_t Invoke(v8::Local<v8::Context> context, v8::Local<v8::Value> data,
                   const Handlet<Entity>& entity);
};

// An owner's listeners by event name, each list in connection order. Owners
// hold their table through a shared pointer, and the table outlives every
// dispatch on it even when a listener destroys the owner: a destroyed entity
// keeps its emptied table until its space reclaims it at the start of a
// frame, and spaces and the game end only between frames.
class EventSystem {
  public:
    explicit EventSystem(EventOwnerKind kind, int32_t id = 0) : ownerId(id), ownerKind(kind) {}
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;
    ~EventSystem() { Clear(); }

    // Appends a listener to the name's list. An owner without "owner_id"
    // belongs to entity 0.
    void Connect(v8::Local<v8::Function> callback, v8::Local<v8::Object> owner,
                 const std::string& eventName);
    // Calls the name's listeners in order. Listeners whose entity is gone are
    // dropped uncalled; a listener's error is printed and the next one runs.
    // Listeners connected during the dispatch are reached by it.
    void Dispatch(v8::Local<v8::Value> data, const std::string& eventName);
    // Drops every listener.
    void Clear();

    // Whether the name ever got a listener since the last Clear.
    bool HasList(const std::string& eventName) const { return lists_.count(eventName) != 0; }
    // Listeners of the name not yet dropped.
    size_t ListenerCount(const std::string& eventName) const;

    int32_t ownerId;
    EventOwnerKind ownerKind;

  private:
    void RemoveDropped();

    std::unordered_map<std::string, std::vector<Listener>> lists_;
    // The entity owning the table when it is an entity's, found as a
    // listener's entity is.
    Handlet<Entity> owner_;
    // Dispatches of this table under way. While above zero, no list is
    // erased and no listener leaves its place, so a walk never loses its
    // position.
    int depth_ = 0;
    bool hasDropped_ = false;
    bool clearPending_ = false;
};

// Sends `eventName` through the table with a fresh update event carrying
// `dt`. The event object reads as gone once the dispatch returns, also to a
// script that kept it.
void DispatchUpdateEvent(EventSystem& events, const std::string& eventName, float dt);

} // namespace Trel
