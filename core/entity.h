#pragma once

#include "core/clickable.h"
#include "core/handlet.h"
#include "core/scriptable.h"
#include "core/transform.h"

#include <json/forwards.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Trel {

class Component;
class EventSystem;
class Space;

// Entity ids of the running game; the game's shutdown sets it back to 0.
extern int32_t nextEntityId;

// An object of the game world, kept by value in its space.
class Entity : public Scriptable {
  public:
    // Takes its id from nextEntityId and a transform slot. The space gives it
    // its cell.
    Entity(Space* space, std::string name);
    // Gives the transform slot back.
    ~Entity() override;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // A null handle when the entity has no component of the type.
    Handlet<Component> GetComponent(const std::string& typeName) const;
    bool HasComponent(const std::string& typeName) const;
    // Makes an alive, uninitialised component of a registered type and keeps
    // it under the type name. A type the entity has already gives the
    // component it has; an unregistered type, a component that cannot be
    // made and a destroyed entity give a null handle.
    Handlet<Component> AddComponent(const std::string& typeName);
    // Takes the component off the entity, shuts it down and releases it.
    void RemoveComponent(const std::string& typeName);
    // Initialises the components in name order; stops if one of them
    // destroys the entity.
    void InitializeComponents();
    // The archetype's transform parts and component values; errors on the
    // console for a missing archetype or an unregistered component type.
    // Stops when a script component's script destroys the entity.
    void ApplyArchetype(const std::string& archetypeName);
    // The error line for data of a component type that is not registered;
    // fromArchetype names the archetype that gives the data, empty when the
    // level file does.
    void ReportUnknownComponent(const std::string& typeName,
                                const std::string& fromArchetype) const;
    // How console messages name the entity to the author of its files: its
    // name, its space and, once applied, its archetype. Ids are counted
    // afresh every run, so a number alone leads nowhere in a level file.
    std::string Described() const;
    // Fills tree with the entity's JSON tree, in the keys of a level file's
    // entity. An entity without a link id is given the next one.
    void Serialize(Json::Value& tree);
    // Final: removes every component in name order and nulls every handle of
    // the entity. An entity already destroyed is left alone.
    void Destroy();

    // The entity's one script object, bound to its cell; empty while the
    // run has no entity template, and once the entity is destroyed. Every
    // native function that hands an entity to scripts takes it from here.
    // Needs an entered context.
    v8::Local<v8::Object> ScriptObject();
    // The script object of the entity's transform, reaching the transform
    // through the entity's cell.
    v8::Local<v8::Object> TransformObject();

    // The run's entity template: built on the first frame, released at
    // shutdown.
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();

    int32_t id;
    bool alive = true;
    // Set when the entity asks to be destroyed from inside its own running
    // listener.
    bool destroyRequested = false;
    Space* space;
    // Not in the entity: in a dense array that passes over many entities'
    // placements read in order (core/transform_slots.h).
    Transform& transform;
    std::string name;
    std::string archetype;
    // The entity's own handle: its cell, at the generation it was given.
    Handlet<Entity> cell;
    std::map<std::string, Handlet<Component>> components;
    // The entity's listeners; empty once the entity is destroyed.
    std::shared_ptr<EventSystem> events;
    uint32_t linkID = 0;
    // Keeps the transform's script object: the transform itself is copied
    // freely and keeps none.
    Scriptable transformObject;
    // What the mouse did to the entity, with the record's script object.
    Clickable clickable;

  private:
    // Tells the entity's components, but the one that came, that one came or
    // went.
    void TellNeighbours(const Component* changed);
};

} // namespace Trel
