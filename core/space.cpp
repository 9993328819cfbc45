#include "core/space.h"

#include "core/event_system.h"
#include "core/game.h"

namespace Trel {

namespace {
uint32_t lastSpaceSerial = 0;
} // namespace

Entity& SpaceEntities::Add(Space* space, const std::string& name) {
    return *entities_.emplace_back(std::make_unique<Entity>(space, name));
}

void SpaceEntities::Reclaim() {
    if (destroyedSinceReclaim_ == 0)
        return;
    // Freed one by one in creation order, before the list closes up.
    std::erase_if(entities_, [](std::unique_ptr<Entity>& entity) {
        if (entity->alive)
            return false;
        entity.reset();
        return true;
    });
    destroyedSinceReclaim_ = 0;
    // After a crowd is gone its room goes too. Waiting until less than a
    // quarter is used keeps a space whose numbers rise and fall a little
    // from copying its list every frame.
    if (entities_.size() < entities_.capacity() / 4)
        entities_.shrink_to_fit();
}

Space::Space(std::string spaceName)
    : name(std::move(spaceName)), serial(++lastSpaceSerial),
      events(std::make_shared<EventSystem>(EventOwnerKind::Space)) {}

Space::~Space() {
    DetachScriptObject();
    cameraObject.DetachScriptObject();
    cameraTransformObject.DetachScriptObject();
    events->Clear();
    // By position: a script run by a destruction may still make entities
    // here, and those go too.
    for (size_t i = 0; i < entities.size(); ++i)
        entities[i].Destroy();
}

Handlet<Entity> Space::CreateEntity(const std::string& entityName) {
    Entity& entity = entities.Add(this, entityName);
    entity.cell = Handlet<Entity>(game->entityCells.Acquire(&entity));
    entity.destroyRequested = false;
    // The seam for the entity's click record: it gets the cell as its owner
    // with mouse clicking.
    if (entity.name.empty())
        entity.name = "unnamed_" + std::to_string(entity.id);
    game->entitiesById.try_emplace(entity.id, entity.cell);
    entitiesByName.try_emplace(entity.name, entity.cell);
    return entity.cell;
}

Handlet<Entity> Space::CreateEntityAt(const std::string& entityName, Vector2 position,
                                      const std::string& archetypeName) {
    const Handlet<Entity> made = CreateEntity(entityName);
    made->transform.translation = position;
    if (!archetypeName.empty())
        made->ApplyArchetype(archetypeName);
    // The archetype's script components ran script, which may have destroyed
    // the entity.
    if (Entity* entity = made.Get())
        entity->transform.ResetPrevious();
    return made;
}

std::vector<Handlet<Entity>> Space::FindEntitiesByName(const std::string& entityName) const {
    std::vector<Handlet<Entity>> found;
    for (const Entity& entity : entities) {
        if (entity.alive && entity.name == entityName)
            found.push_back(entity.cell);
    }
    return found;
}

std::vector<Handlet<Entity>> Space::GetAllEntities() const {
    std::vector<Handlet<Entity>> found;
    for (const Entity& entity : entities) {
        if (entity.alive)
            found.push_back(entity.cell);
    }
    return found;
}

Handlet<Entity> Space::FindEntityByName(const std::string& entityName) const {
    const auto found = entitiesByName.find(entityName);
    if (found == entitiesByName.end() || !found->second)
        return {};
    return found->second;
}

void Space::UnregisterName(const Entity& entity) {
    if (entity.name.empty())
        return;
    // Usually the entry under its own name; a renamed entity is searched for.
    if (const auto own = entitiesByName.find(entity.name);
        own != entitiesByName.end() && own->second.Get() == &entity) {
        entitiesByName.erase(own);
        return;
    }
    for (auto at = entitiesByName.begin(); at != entitiesByName.end(); ++at) {
        if (at->second.Get() == &entity) {
            entitiesByName.erase(at);
            return;
        }
    }
}

} // namespace Trel
