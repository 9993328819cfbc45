/*
 * Turns the mouse into per-entity click states for the space named main. Update runs first: it
 * returns settled states to up, ends captures on release, and lists the entities under the cursor
 * as candidates for entries not held or released. Resolve then gives each entry's front-most
 * candidate the mouse states, captures on a press and drags the left capture. The settling list
 * carries ids from one frame to the next Update, so a released state lasts for one test.
 */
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

// Comparisons are strict: an entity 2 wide centred at x = 1 contains 0.5 and 1.9 but not 0 or 2.
bool ClickResolver::Contains(const Entity& entity, Vector2 point) {
    const Transform& transform = entity.transform;
    return std::fabs(point.x - transform.translation.x) < transform.scale.x * 0.5f &&
           std::fabs(point.y - transform.translation.y) < transform.scale.y * 0.5f;
}

float ClickResolver::PickDepth(const Entity& entity) {
    const auto* sprite = dynamic_cast<const Sprite*>(entity.GetComponent("Sprite").Get());
    return sprite ? sprite->Look().depth : 1.0f;
}

namespace {
// Ids of the entities whose records may hold a released state: it falls back
// to up at their next test. Only a capture's end and a winner's copy write
// one.
std::vector<int32_t> settling;

// The entity of the id when it is alive in the space.
Entity* EntityIn(const Space& space, int32_t id) {
    Entity* entity = game->FindEntityByID(id).Get();
    // An entity found in another space counts as absent, so captures and settling touch only
    // entities of the space being updated.
    return entity && entity->space == &space ? entity : nullptr;
}
} // namespace

void ClickResolver::Update(Space& space) {
    if (space.name != "main")
        return;
    for (const int32_t id : settling) {
        if (Entity* entity = EntityIn(space, id)) {
            for (int& state : entity->clickable.states) {
                if (state == ButtonReleased || state == ButtonReleasedOutside)
                    state = ButtonUp;
            }
        }
    }
    settling.clear();
    // The cursor's world point: nothing below moves the camera or the cursor.
    const Vector2 mouse = MouseToWorld(space);
    std::array<bool, Input::mouseEntries> open{};
    bool anyOpen = false;
    for (size_t entry = 0; entry < open.size(); ++entry) {
        const int polled = Input::mouseState[entry];
        // Any state other than held or released leaves the entry open for picking, so entities
        // under a resting cursor also receive the mouse states.
        if (polled != ButtonHeld && polled != ButtonReleased) {
            open[entry] = true;
            anyOpen = true;
            continue;
        }
        // A held or released entry concerns its captured entity alone.
        Entity* mine = captured[entry] ? EntityIn(space, capturedId[entry]) : nullptr;
        // A held or released entry with no capture found in this space changes nothing.
        if (!mine)
            continue;
        int& state = mine->clickable.states[entry];
        if (polled == ButtonHeld) {
            state = ButtonHeld;
            continue;
        }
        // Released over the entity reads ButtonReleased, elsewhere ButtonReleasedOutside; settling
        // turns either into ButtonUp at the next Update.
        state = Contains(*mine, mouse) ? ButtonReleased : ButtonReleasedOutside;
        captured[entry] = false;
        settling.push_back(mine->id);
    }
    // With every entry held or released no candidates are gathered, so Resolve copies no states
    // this frame, though it may still drag.
    if (!anyOpen)
        return;
    for (const Entity& entity : space.entities) {
        if (!entity.alive || !Contains(entity, mouse))
            continue;
        const float depth = PickDepth(entity);
        for (size_t entry = 0; entry < open.size(); ++entry) {
            if (open[entry])
                candidates[entry].emplace_back(depth, entity.id);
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
            // Entity at (2, 3) and cursor at (1.5, 3.25) give (0.5, -0.25); a later cursor at (4,
            // 4) then places it at (4.5, 3.75), keeping the grip point under the cursor.
            dragOffset = {entity->transform.translation.x - mouse.x,
                          entity->transform.translation.y - mouse.y};
        }
        // The winner receives every entry's state, not just this entry's, and is queued for
        // settling.
        std::copy(Input::mouseState.begin(), Input::mouseState.end(),
                  entity->clickable.states.begin());
        settling.push_back(entity->id);
    }
    if (!dragging || !captured[0])
        return;
    Entity* held = game->FindEntityByID(capturedId[0]).Get();
    // Update writes ButtonHeld to the captured entity only while the left button polls held, so
    // dragging stops once it is released.
    if (!held || held->clickable.states[0] != ButtonHeld)
        return;
    const Vector2 mouse = MouseToWorld(*held->space);
    held->transform.translation = {mouse.x + dragOffset.x, mouse.y + dragOffset.y};
}

void ClickResolver::ResetCaptures() {
    for (auto& list : candidates)
        list.clear();
    settling.clear();
    captured.fill(false);
    capturedId.fill(-1);
    dragOffset = {};
}

} // namespace Trel
