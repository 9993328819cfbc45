#pragma once

#include "core/handlet.h"
#include "core/transform.h"

#include <cstdint>
#include <map>
#include <string>

namespace Trel {

class Component;
class Space;

// Entity ids of the running game; the game's shutdown sets it back to 0.
extern int32_t nextEntityId;

// An object of the game world, kept by value in its space.
class Entity {
  public:
    // Takes its id from nextEntityId. The space gives it its cell.
    Entity(Space* space, std::string name);

    // A null handle when the entity has no component of the type.
    Handlet<Component> GetComponent(const std::string& typeName) const;
    bool HasComponent(const std::string& typeName) const;
    // Makes an alive, uninitialised component of a registered type and keeps
    // it under the type name. A type the entity has already gives the
    // component it has; an unregistered type gives a null handle.
    Handlet<Component> AddComponent(const std::string& typeName);
    // Takes the component off the entity, shuts it down and releases it.
    void RemoveComponent(const std::string& typeName);
    // Initialises the components in name order; stops if one of them
    // destroys the entity.
    void InitializeComponents();
    // The archetype's transform parts and component values; errors on the
    // console for a missing archetype or an unregistered component type.
    void ApplyArchetype(const std::string& archetypeName);
    // Final: removes every component in name order and nulls every handle of
    // the entity. An entity already destroyed is left alone.
    void Destroy();

    // The script object's persistent handle joins the entity here, with the
    // script bridge.
    int32_t id;
    Transform transform;
    Space* space;
    std::string name;
    std::string archetype;
    bool alive = true;
    // Set when the entity asks to be destroyed from inside its own running
    // listener.
    bool destroyRequested = false;
    // The entity's own handle: its cell, at the generation it was given.
    Handlet<Entity> cell;
    std::map<std::string, Handlet<Component>> components;
    // The entity's event table joins here, with the event tables; Destroy
    // empties and frees it right after the id leaves the game's map.
    uint32_t linkID = 0;
};

} // namespace Trel
