#include "core/space.h"

#include "core/game.h"

namespace Trel {

Space::~Space() {
    for (Entity& entity : entities)
        entity.Destroy();
}

Handlet<Entity> Space::CreateEntity(const std::string& entityName) {
    Entity& entity = entities.emplace_back(this, entityName);
    entity.cell = Handlet<Entity>(game->entityCells.Acquire(&entity));
    game->entitiesById.try_emplace(entity.id, entity.cell);
    return entity.cell;
}

} // namespace Trel
