#include "input/click_resolver.h"

#include "core/clickable.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "graphics/sprite.h"

#include <algorithm>
#include <cmath>

namespace Trel {

std::array<std::vector<std::pair<float, int32_t>>, Input::mouseEntries> ClickResolver::candidates;
std::array<bool, Input::mouseEntries> ClickResolver::captured{};
std::array<int32_t, Input::mouseEntries> ClickResolver::capturedId{-1, -1, -1, -1, -1};
Vector2 ClickResolver::dragOffset;

bool ClickResolver::Contains(const Entity& entity, Vector2 point) {
    const Transform& transform = entity.transform;
    return std::fabs(point.x - transform.translation.x) < transform.scale.x * 0.5f &&
           std::fabs(point.y - transform.translation.y) < transform.scale.y * 0.5f;
}

float ClickResolver::PickDepth(const Entity& entity) {
    const auto* sprite = dynamic_cast<const Sprite*>(entity.GetComponent("Sprite").Get());
    return sprite ? sprite->depth : 1.0f;
}

void ClickResolver::Update(Entity& entity) {
    if (!entity.alive || !entity.space || entity.space->name != "main")
        return;
    std::array<int, Input::mouseEntries>& states = entity.clickable.states;
    for (size_t entry = 0; entry < states.size(); ++entry) {
        if (states[entry] == ButtonReleased || states[entry] == ButtonReleasedOutside)
            states[entry] = ButtonUp;
        const bool mine = captured[entry] && capturedId[entry] == entity.id;
        switch (Input::mouseState[entry]) {
        case ButtonHeld:
            if (mine)
                states[entry] = ButtonHeld;
            break;
        case ButtonReleased:
            if (mine) {
                states[entry] = Contains(entity, MouseToWorld(*entity.space))
                                    ? ButtonReleased
                                    : ButtonReleasedOutside;
                captured[entry] = false;
            }
            break;
        default:
            if (Contains(entity, MouseToWorld(*entity.space)))
                candidates[entry].emplace_back(PickDepth(entity), entity.id);
            break;
        }
    }
}

void ClickResolver::Resolve(bool dragging) {
    for (size_t entry = 0; entry < candidates.size(); ++entry) {
        auto& list = candidates[entry];
        if (list.empty())
            continue;
        // Front-most first: the smallest depth, then the smallest id.
        const auto winner = *std::min_element(list.begin(), list.end());
        list.clear();
        Entity* entity = game->FindEntityByID(winner.second).Get();
        if (!entity)
            continue;
        if (Input::mouseState[entry] == ButtonPressed) {
            captured[entry] = true;
            capturedId[entry] = entity->id;
            const Vector2 mouse = MouseToWorld(*entity->space);
            dragOffset = {entity->transform.translation.x - mouse.x,
                          entity->transform.translation.y - mouse.y};
        }
        std::copy(Input::mouseState.begin(), Input::mouseState.end(),
                  entity->clickable.states.begin());
    }
    if (!dragging || !captured[0])
        return;
    Entity* held = game->FindEntityByID(capturedId[0]).Get();
    if (!held || held->clickable.states[0] != ButtonHeld)
        return;
    const Vector2 mouse = MouseToWorld(*held->space);
    held->transform.translation = {mouse.x + dragOffset.x, mouse.y + dragOffset.y};
}

void ClickResolver::ResetCaptures() {
    for (auto& list : candidates)
        list.clear();
    captured.fill(false);
    capturedId.fill(-1);
    dragOffset = {};
}

} // namespace Trel
