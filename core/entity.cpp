#include "core/entity.h"

#include "core/component.h"
#include "core/console_log.h"
#include "core/event_system.h"
#include "core/game.h"
#include "core/space.h"
#include "core/transform_slots.h"

namespace Trel {

int32_t nextEntityId = 0;

Entity::Entity(Space* space, std::string name)
    : id(nextEntityId++), space(space), transform(TransformSlots::Take()), name(std::move(name)),
      events(std::make_shared<EventSystem>(EventOwnerKind::Entity, id)) {}

Entity::~Entity() {
    TransformSlots::Give(transform);
}

Handlet<Component> Entity::GetComponent(const std::string& typeName) const {
    const auto found = components.find(typeName);
    return found == components.end() ? Handlet<Component>() : found->second;
}

bool Entity::HasComponent(const std::string& typeName) const {
    return components.count(typeName) != 0;
}

Handlet<Component> Entity::AddComponent(const std::string& typeName) {
    // A script (a script component's "Create", for one) may have destroyed
    // the entity while it was being built: it takes no more components.
    if (!alive)
        return {};
    if (const auto found = components.find(typeName); found != components.end())
        return found->second;
    // A plain find: asking for an unknown name must not leave an empty entry
    // behind that would block the type's real registration.
    const ComponentType* type = game->FindComponentType(typeName);
    if (!type)
        return {};
    const Handlet<Component> made = type->Create(this);
    if (made) {
        components[typeName] = made;
        TellNeighbours(made.Get());
    }
    return made;
}

void Entity::RemoveComponent(const std::string& typeName) {
    const auto found = components.find(typeName);
    if (found == components.end())
        return;
    if (Component* component = found->second.Get()) {
        component->alive = false;
        const bool scripted = component->kind == ComponentKind::User;
        // A script component's cell serves a later one; a pooled one stays
        // with its slot.
        if (scripted)
            game->scriptComponentCells.Release(component->cell.Cell());
        else
            component->cell.Cell()->Clear();
        component->Shutdown();
        component->ReleaseScriptObject();
        component->Release();
        if (scripted)
            delete component;
    }
    // Shutdown may have run code that touched the map: erase by name.
    components.erase(typeName);
    TellNeighbours(nullptr);
}

void Entity::TellNeighbours(const Component* changed) {
    for (const auto& [typeName, handle] : components) {
        Component* component = handle.Get();
        if (component && component != changed)
            component->NeighboursChanged();
    }
}

void Entity::InitializeComponents() {
    const auto walked = components;
    for (const auto& [typeName, handle] : walked) {
        if (!alive)
            return;
        if (Component* component = handle.Get())
            component->Initialize();
    }
}

void Entity::ApplyArchetype(const std::string& archetypeName) {
    const auto found = game->archetypes.find(archetypeName);
    if (found == game->archetypes.end()) {
        ConsoleError("Critical error loading archetype",
                     "Archetype \"" + archetypeName + "\" does not exist, but Entity #" +
                         std::to_string(id) + " has it set as its Archetype. Entity #" +
                         std::to_string(id) + " is " + Described() + ".");
        return;
    }
    const Archetype& source = found->second;
    if (source.hasTranslation)
        transform.translation = source.transform.translation;
    if (source.hasRotation)
        transform.SetRotation(source.transform.rotation);
    if (source.hasScale)
        transform.scale = source.transform.scale;
    for (const auto& [typeName, values] : source.components) {
        // The script of an earlier component may have destroyed the entity;
        // its place stays, but it takes nothing more.
        if (!alive)
            return;
        if (!game->FindComponentType(typeName)) {
            ReportUnknownComponent(typeName, archetypeName);
            continue;
        }
        // A script component's setters run script, which may remove the
        // component: it is found again through its handle for every value.
        const Handlet<Component> added = AddComponent(typeName);
        for (const auto& [propertyName, value] : values) {
            if (Component* component = added.Get())
                SetProperty(*component, value);
        }
    }
    archetype = archetypeName;
}

void Entity::ReportUnknownComponent(const std::string& typeName,
                                    const std::string& fromArchetype) const {
    const std::string number = "Entity #" + std::to_string(id);
    const std::string source =
        fromArchetype.empty() ? "its level file" : "archetype \"" + fromArchetype + "\"";
    ConsoleError("Critical Entity loading error", number + " contains data for the \"" + typeName +
                                                      "\" component, which does not exist. " +
                                                      number + " is " + Described() +
                                                      "; the data is in " + source + ".");
}

std::string Entity::Described() const {
    std::string described = "\"" + name + "\"";
    if (space)
        described += " in space \"" + space->name + "\"";
    if (!archetype.empty())
        described += " (archetype \"" + archetype + "\")";
    return described;
}

void Entity::Destroy() {
    if (!alive)
        return;
    alive = false;
    while (!components.empty())
        RemoveComponent(components.begin()->first);
    if (space) {
        space->UnregisterName(*this);
        space->entities.NoteDestroyed();
    }
    game->entitiesById.erase(id);
    // The emptied table stays with the entity until its space reclaims it,
    // so that a dispatch running on it, whose listener destroyed the
    // entity, ends on a live table.
    if (events)
        events->Clear();
    // The cell serves a later entity; every handle of this one reads null.
    game->entityCells.Release(cell.Cell());
    transformObject.ReleaseScriptObject();
    clickable.ReleaseScriptObject();
    ReleaseScriptObject();
}

} // namespace Trel
