/*
 * Runs the editor's mouse tools each frame: the right button prints the cursor's world point to
 * the console, a left press selects the entity the left button last captured, and holding the
 * middle button pans the main space's camera. While active, it turns on debug drawing and queues
 * gizmos for the selection. It also creates entities at the cursor, or terrain at the origin,
 * initialising their components afterwards.
 */
#include "input/editor_cursor.h"

#include "core/console_log.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "graphics/debug_draw.h"
#include "graphics/graphics_manager.h"
#include "input/click_resolver.h"
#include "input/input.h"

#include <cstdio>

namespace Trel {

namespace {

constexpr int positionTitleColour = 9;
constexpr int positionColour = 13;
// World units the camera moves per frame for each pixel the cursor is away
// from where the middle button went down.
constexpr float panSpeed = 0.001f;
constexpr Color red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color green{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color blue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};

std::string Formatted(const char* format, float value) {
    char text[64];
    // Output longer than 63 characters is cut off; snprintf always ends the array with a
    // terminator.
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}

// Initialises the new entity's components; they may run script, so the
// entity is found again through its handle.
Handlet<Entity> Initialized(Handlet<Entity> made) {
    if (Entity* entity = made.Get())
        entity->InitializeComponents();
    return made;
}

} // namespace

void EditorCursor::Update() {
    if (game->graphics)
        game->graphics->debugDrawing = active;
    Space* main = game->FindSpaceByName("main");
    if (Input::mouseState[1] == ButtonPressed) {
        ConsolePrintLine("Mouse position in main space is ", positionTitleColour, 0);
        if (main) {
            const Vector2 mouse = MouseToWorld(*main);
            ConsolePrintLine(Formatted("x : %.4f ", mouse.x), positionColour, 0);
            ConsolePrintLine(Formatted("y : %.4f ", mouse.y), positionColour, 0);
        }
    }
    // Selection follows the resolver's most recent left capture.
    if (Input::mouseState[0] == ButtonPressed && ClickResolver::capturedId[0] != selectedId)
        selectedId = ClickResolver::capturedId[0];
    if (Input::mouseState[2] == ButtonPressed)
        panStart = {static_cast<float>(Input::cursor.x), static_cast<float>(Input::cursor.y)};
    if (Input::mouseState[2] == ButtonHeld && main) {
        if (game->debugDraw) {
            const Vector2 start = ScreenToWorld(*main, panStart);
            game->debugDraw->DrawPoint(main->index, start.x, start.y, red);
        }
        // Screen y grows downwards, world y upwards.
        Transform& camera = main->camera.transform;
        // The camera moves by the offset every frame, so the offset acts as a speed: 100 pixels
        // right of the anchor moves it 0.1 units a frame.
        camera.translation.x += (static_cast<float>(Input::cursor.x) - panStart.x) * panSpeed;
        camera.translation.y -= (static_cast<float>(Input::cursor.y) - panStart.y) * panSpeed;
    }
    if (active)
        QueueGizmos();
}

void EditorCursor::QueueGizmos() const {
    const Entity* selected = game->FindEntityByID(selectedId).Get();
    // A missing, dead or spaceless selection draws nothing, while selectedId keeps its value.
    if (!game->debugDraw || !selected || !selected->alive || !selected->space)
        return;
    DebugDraw& draw = *game->debugDraw;
    // The space's index is passed as the camera of every draw call.
    const int32_t camera = selected->space->index;
    const Vector2 at = selected->transform.translation;
    draw.DrawArrow(camera, at.x, at.y, 1.0f, 0.0f, red);
    draw.DrawArrow(camera, at.x, at.y, 0.0f, 1.0f, green);
    draw.DrawSprite(selected->transform, camera, white);
    draw.DrawPoint(camera, at.x, at.y, blue);
}

Handlet<Entity> EditorCursor::CreateEntityAtMouse(Space& space, const std::string& archetypeName) {
    const Handlet<Entity> made =
        space.CreateEntityAt(archetypeName, MouseToWorld(space), archetypeName);
    // The id is taken and selected before the components are initialised.
    if (const Entity* entity = made.Get())
        selectedId = entity->id;
    return Initialized(made);
}

Handlet<Entity> CreateTerrain(Space& space) {
    // Terrain goes at the world origin, not at the cursor, and is not selected.
    return Initialized(space.CreateEntityAt("terrain", {0.0f, 0.0f}, "GenericTerrain"));
}

} // namespace Trel
