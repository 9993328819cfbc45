#pragma once

#include "core/camera.h"
#include "core/entity.h"
#include "core/handlet.h"
#include "core/position_iterator.h"
#include "core/vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Trel {

class EventSystem;

// A space's entities, in creation order. Each entity lives on the heap, so
// its address holds for its whole life however many follow it. A destroyed
// entity stays whole, marked dead, until the space reclaims it at the start
// of a frame, when no native code can still be working on it; the list then
// closes up over it, so the space holds room for what is alive, not for
// every entity it ever made.
class SpaceEntities {
  public:
    // A new entity at the end.
    Entity& Add(Space* space, const std::string& name);
    // The entities not yet reclaimed: the alive ones and those destroyed
    // since the last reclaim.
    size_t size() const { return entities_.size(); }
    Entity& At(size_t at) const { return *entities_[at]; }
    Entity& operator[](size_t at) const { return At(at); }
    Entity& front() const { return At(0); }
    Entity& back() const { return At(entities_.size() - 1); }
    // In creation order.
    PositionIterator<SpaceEntities, Entity> begin() { return {*this, 0}; }
    PositionIterator<SpaceEntities, Entity> end() { return {*this, entities_.size()}; }
    PositionIterator<SpaceEntities, const Entity> begin() const { return {*this, 0}; }
    PositionIterator<SpaceEntities, const Entity> end() const { return {*this, entities_.size()}; }
    // How many entities the list has room for without growing.
    size_t Room() const { return entities_.capacity(); }

    // Called by an entity's destruction.
    void NoteDestroyed() { ++destroyedSinceReclaim_; }
    // Frees the entities destroyed since the last call.
    void Reclaim();

  private:
    std::vector<std::unique_ptr<Entity>> entities_;
    size_t destroyedSinceReclaim_ = 0;
};

// One parallax layer of a space, as its level file gives it.
struct ParallaxLayer {
    bool flag = false;
    float factor = 0.0f;
    std::string name;
};

// A named layer of the world. Spaces are built in place in the game's list
// and never copied, so nothing shares a space's event table.
class Space : public Scriptable {
  public:
    explicit Space(std::string spaceName);
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;
    // Destroys the entities still alive and drops the space's listeners. A
    // script still holding the space's or its camera's object sees it gone.
    ~Space() override;

    // A new entity with the next id, registered with the game by id and with
    // the space by name (the first entity of a name keeps the name's entry).
    // An empty name becomes "unnamed_" and the id. Its components are
    // neither added nor initialised.
    Handlet<Entity> CreateEntity(const std::string& entityName);
    // The same, placed at `position` and built from the archetype (none when
    // empty); its previous transform equals its current one, so its first
    // drawing does not glide in from elsewhere. The handle reads null when
    // the archetype's script components destroyed the entity.
    Handlet<Entity> CreateEntityAt(const std::string& entityName, Vector2 position,
                                   const std::string& archetypeName);

    // The alive entities, or those with exactly this name, in creation order.
    std::vector<Handlet<Entity>> FindEntitiesByName(const std::string& entityName) const;
    std::vector<Handlet<Entity>> GetAllEntities() const;
    // The name index: the first entity created with the name, while it lives.
    Handlet<Entity> FindEntityByName(const std::string& entityName) const;
    // Erases the name entry that leads to this entity, whatever it is called
    // now.
    void UnregisterName(const Entity& entity);

    // Fills tree with the space's JSON tree, in the keys of a level file's
    // space, with the trees of its alive entities.
    void Serialize(Json::Value& tree);

    // The space's one script object, bound to the space's address at every
    // call; empty while the run has no space template. Every native function
    // that hands a space to scripts takes it from here. Needs an entered
    // context.
    v8::Local<v8::Object> ScriptObject();
    // The same for the live camera.
    v8::Local<v8::Object> CameraObject();

    // The run's space template: built on the first frame, released at
    // shutdown.
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();

    std::string name;
    // Unique among the process's spaces: what keeps a script's view of the
    // camera from reaching a later space made at the same address.
    uint32_t serial = 0;
    bool destroyed = false;
    Camera camera;
    // The camera as the level file set it.
    Camera levelCamera;
    int index = 0; // position in the game's list, and of its camera view
    float depthOffset = 0.0f;
    bool paused = false;
    std::vector<ParallaxLayer> parallaxLayers;
    float parallaxOffset = 0.0f;
    std::shared_ptr<EventSystem> events;
    // The space's entities, in creation order.
    SpaceEntities entities;
    std::unordered_map<std::string, Handlet<Entity>> entitiesByName;
    // The live camera's script object. The camera is copied as a value (the
    // level's camera into the live one), so the space keeps it.
    Scriptable cameraObject;
    // The live camera's transform object.
    Scriptable cameraTransformObject;
};

} // namespace Trel
