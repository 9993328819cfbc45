#pragma once

#include "core/archetype.h"
#include "core/component_type.h"
#include "core/content_loader.h"
#include "core/event_system.h"
#include "core/handlet.h"
#include "core/scriptable.h"

#include <json/forwards.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Trel {

class Component;
class DebugDraw;
class EditorCursor;
class Entity;
struct GameResources;
class GraphicsManager;
struct RenderBuffer;
class SoundManager;
class Space;
class Window;
namespace platform {
class NativeWindow;
}

// What the game is built with. The shipped game uses the defaults; tests
// swap in their own window, renderer and executable folder.
struct GameConfig {
    bool release = TREL_RELEASE_DEFAULT;
    bool fullscreen = TREL_FULLSCREEN_DEFAULT;
    // Empty: the folder of the running executable.
    std::string exeFolder;
    std::function<std::unique_ptr<platform::NativeWindow>()> makeWindow;
    std::function<std::unique_ptr<GraphicsManager>()> makeGraphics;
    std::function<std::unique_ptr<SoundManager>()> makeSound;
};

// How a run cycle ended.
enum class RunResult { Finished, InitializeFailed, LoopFailed };

class Game {
  public:
    explicit Game(GameConfig config = {});
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The run cycle: runs until no restart or level change follows.
    RunResult Run();
    void Initialize();
    void StartUp();
    void Shutdown();
    void ReleaseGraphics();
    void MainLoop();

    Space& CreateSpace(const std::string& name);
    Space* FindSpaceByName(const std::string& name);
    void DestroyPendingSpaces();
    // Marks the space destroyed and queues it for DestroyPendingSpaces.
    void QueueSpaceForDestruction(Space& space);
    void PauseAllExcept(const std::string& name);

    // The entity registered under an id, or a null handle; the lookups never
    // add entries to the maps.
    Handlet<Entity> FindEntityByID(int32_t id) const;
    // The entity id stored for a level's link id; 0 when there is none.
    int32_t GetUniqueIDFromLinkID(int32_t linkId) const;
    // FindEntityByID of the link id's entity; null when the link id is unknown.
    Handlet<Entity> FindEntityByLinkID(int32_t linkId) const;

    // Makes tree an array of the spaces' JSON trees, in list order: what a
    // level file's "spaces" holds.
    void Serialize(Json::Value& tree);
    // The editor's save action; the running game saves nothing.
    virtual void SaveLevel() {}

    // Asks the game to end for good: no restart or level change follows.
    void Quit();

    // The first registration of a name wins; later ones change nothing.
    void RegisterComponentType(const std::string& name, const ComponentType& type);
    // Null for a name never registered.
    const ComponentType* FindComponentType(const std::string& name) const;

    bool release = false;
    std::string currentLevel;
    std::string nextLevel;
    bool levelChange = false;
    bool serializeLiveCamera = false;
    std::string lastArchetype;
    float timeScale = 1.0f;
    std::string title = "Quorvane";
    std::string appliedTitle = "Quorvane";
    std::unordered_map<int32_t, int32_t> linkIds;
    std::deque<int32_t> dispatchStack;
    // The game-wide listeners; made again by every start-up.
    std::shared_ptr<EventSystem> events = std::make_shared<EventSystem>(EventOwnerKind::Game);
    // Fixed steps run since the game was made.
    uint64_t fixedStepsRun = 0;
    std::unordered_map<int32_t, Handlet<Entity>> entitiesById;
    // The component type registry: never emptied, so it outlives every run.
    std::unordered_map<std::string, ComponentType> componentTypes;
    // Entities' cells, reused for later entities once theirs is destroyed.
    CellRecycler<Entity> entityCells;
    // Script components' cells, reused the same way.
    CellRecycler<Component> scriptComponentCells;
    // The content the start-up pass loaded; made with the game.
    std::unique_ptr<GameResources> resources;
    std::unordered_map<std::string, Archetype> archetypes;
    int32_t debugMessageSetting = 0;
    v8::Isolate* isolate = nullptr;
    // The run's context, made on the first frame; every entry into script enters it.
    KeptHandle<v8::Context> context;
    bool editMode = false;
    int64_t counterFrequency = 0;
    int64_t frameStart = 0;
    bool running = false;
    bool restarting = false;
    bool quitRequested = false;
    bool scriptEngineReady = false;
    int32_t iconResource = 0;
    std::unique_ptr<Window> window;
    // Made inactive by every start of a run, gone after its shutdown.
    std::unique_ptr<EditorCursor> editorCursor;
    std::unique_ptr<GraphicsManager> graphics;
    // Made by every start of a run, gone after its shutdown.
    std::unique_ptr<DebugDraw> debugDraw;
    std::unique_ptr<SoundManager> sound;
    std::string exeFolder;
    std::string dataFolder;
    std::list<Space> spaces;
    std::unordered_map<std::string, Space*> spacesByName;
    std::list<Space*> pendingSpaces;
    uint32_t frameCounter = 0;
    // Made with the game.
    std::unique_ptr<std::array<RenderBuffer, 3>> renderBuffers;
    int16_t readIndex = 0;
    int16_t writeIndex = 1;
    int16_t lastIndex = 2;
    int32_t loadingRed = 255;
    int32_t loadingGreen = 255;
    int32_t loadingBlue = 255;
    StartUpLoaders startUpLoaders;

    RenderBuffer& WriteBuffer();

    // Builds the run's script world and loads the requested level.
    void FirstFrame();
    void Update(float dt);
    // Each space's "onLogicUpdate" (scaled time) and "onFrameUpdate" (real
    // time), in list order.
    void UpdateSpaceScripts(float scaled, float dt);
    // Builds the world of the level's file in "Levels": the first file in
    // listing order named like the level, and only that one. The level
    // becomes nextLevel whether or not a file provides it.
    void LoadLevel(const std::string& name);
    // The "Levels" reader: builds the world from the file when it is the
    // first one named `requested`, and sets `found`.
    void LoadLevelFile(const std::string& name, const std::string& path,
                       const std::string& requested, bool& found);

    // Hands every plain file of the data folder's sub-folder to loader, named
    // by the kind word (empty: none), and redraws the loading text after each.
    // Textures load on worker threads, all finished on return.
    void LoadContentFolder(void* data, const std::string& folder, const ContentLoader& loader,
                           const std::string& kind);
    // The start-up content pass: textures, materials, images, animations,
    // then the sound banks.
    void LoadContent();
    void UpdateLoadingScreen();
    // Readers of the "Textures", "Materials", "Images" and "Animations"
    // folders; data is unused. Textures are read on worker threads.
    void LoadTexture(const std::string& name, const std::string& path, void* data);
    void LoadMaterial(const std::string& name, const std::string& path, void* data);
    void LoadImageSheet(const std::string& name, const std::string& path, void* data);
    void LoadAnimation(const std::string& name, const std::string& path, void* data);
    // Warns about an image sheet entry whose texture, or whose glow texture
    // when it asks for a glow, no texture file gave.
    void WarnMissingTextures(const std::string& sheet, const std::string& image,
                             const std::string& texture, bool hasGlow);
    // Releases the textures that lost their name to a file listed earlier.
    void ReleaseUnkeptTextures();
    // Releases every texture of the texture map and empties it and the
    // image map.
    void ReleaseLoadedTextures();
    // What the start-up content pass loaded, materials aside: the textures,
    // images and animations.
    void ReleaseLoadedContent();

    // The first frame's script world: a new context, then the script
    // libraries, the script component types and the archetypes.
    void LoadScriptsAndArchetypes();
    // Readers of the "Libraries" and "Components" folders; data is unused.
    void LoadLibraryScript(const std::string& name, const std::string& path, void* data);
    void LoadComponentScript(const std::string& name, const std::string& path, void* data);
    // The "Archetypes" reader: the file's archetype joins the map unless an
    // earlier file took its name. data is unused.
    void LoadArchetype(const std::string& name, const std::string& path, void* data);

    // The run's script context and the classes on its global object.
    void MakeScriptContext();
    void BindVector2(v8::Local<v8::ObjectTemplate> global);
    void BindColor(v8::Local<v8::ObjectTemplate> global);
    // "print", "CheckInput" and "CheckSystemInput" on the global template.
    void BindPrint(v8::Local<v8::ObjectTemplate> global);
    void BindInputChecks(v8::Local<v8::ObjectTemplate> global);
    // The "Console" and `Trel` objects, made inside the new context.
    void BindConsole(v8::Local<v8::Context> context);
    void BindGameApi(v8::Local<v8::Context> context);
    // The run's templates of engine objects that scripts receive.
    void BindScriptTemplates();
    // The shutdown's releases: the templates that no pool releases, then
    // (later) the context with the classes made for it.
    void ReleaseEngineTemplates();
    void ReleaseContext();
    // The script components' cached "Create" functions and module template.
    void ReleaseScriptComponents();
    // Lets go of everything the run kept in script, before its isolate goes.
    void ReleaseScriptState();

  private:
    void Frame();
    void HandOff();
    // The editor switch and, while the editor cursor is active, its tools.
    void RunEditorActions();
    void RunDebugActions();
    void PumpMessages();
    void ResetRenderBuffers();
    // What no run keeps: the world's maps, the render buffers and the counters.
    void ClearRunWorld();

    GameConfig config_;
    // The default sound manager's device opens while the window and the
    // graphics start.
    bool opensSoundEarly_ = false;
};

// The process's game, while one exists.
extern Game* game;

// Sprites draw without interpolation while set.
extern bool suspendTweening;

// The simulation's fixed step and the most real time one frame may hand it
// (three steps), both as single floats.
inline constexpr float fixedStep = 0.016666668f;
inline constexpr float stepCap = 0.050000004f;
// Real time not yet consumed by fixed steps; carried across frames and runs.
extern float stepAccumulator;

} // namespace Trel
