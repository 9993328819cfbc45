#include "core/game.h"

#include "audio/sound_manager.h"
#include "content/content_names.h"
#include "core/console_log.h"
#include "core/entity.h"
#include "core/game_resources.h"
#include "core/native_types.h"
#include "core/space.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_buffer.h"
#include "graphics/window.h"
#include "input/click_resolver.h"
#include "input/editor_cursor.h"
#include "input/input.h"
#include "platform/affinity.h"
#include "platform/clock.h"
#include "platform/gpu.h"
#include "platform/module_path.h"
#include "platform/native_window.h"

#include <cmath>
#include <iostream>
#include <stdexcept>

namespace Trel {

Game* game = nullptr;
bool suspendTweening = false;
float stepAccumulator = 0.0f;

namespace {
// The simulation's share of `time` at the game's time scale. Particles,
// animators, bodies, cameras and scripts all take it as a time step, so it
// is never negative and never beyond the floats: a product that is not a
// finite number counts as no time for that frame.
float Scaled(float time, float scale) {
    const float scaled = time * scale;
    return std::isfinite(scaled) && scaled > 0.0f ? scaled : 0.0f;
}

constexpr const char* gameTitle = "Quorvane";
constexpr const char* loadingTitle = "Quorvane - LOADING";
constexpr const char* editModeTitle = "Quorvane - EDIT MODE";

void ReportOnStandardError(const std::string& what) {
    std::cerr << "quorvane: " << what << std::endl;
}

// The start ended as asked: by a No to the graphics card question, or a quit.
struct StartDeclined : std::runtime_error {
    using std::runtime_error::runtime_error;
};
} // namespace

Game::Game(GameConfig config)
    : resources(std::make_unique<GameResources>()),
      renderBuffers(std::make_unique<std::array<RenderBuffer, 3>>()), config_(std::move(config)) {
    game = this;
    counterFrequency = platform::PerformanceFrequency();
    frameStart = platform::PerformanceCounter();
    if (!config_.makeWindow)
        config_.makeWindow = [this] {
            return platform::CreateSdlWindow(gameTitle, config_.fullscreen);
        };
    if (!config_.makeGraphics)
        config_.makeGraphics = [] { return std::make_unique<GraphicsManager>(); };
    if (!config_.makeSound) {
        config_.makeSound = [] { return std::make_unique<SoundManager>(); };
        opensSoundEarly_ = true;
    }
    startUpLoaders.textures = [this](const std::string& name, const std::string& path, void* data) {
        LoadTexture(name, path, data);
    };
    startUpLoaders.materials = [this](const std::string& name, const std::string& path,
                                      void* data) { LoadMaterial(name, path, data); };
    startUpLoaders.images = [this](const std::string& name, const std::string& path, void* data) {
        LoadImageSheet(name, path, data);
    };
    startUpLoaders.animations = [this](const std::string& name, const std::string& path,
                                       void* data) { LoadAnimation(name, path, data); };
}

Game::~Game() {
    // Entities leave through the game's maps while the game is still whole.
    spaces.clear();
    if (game == this)
        game = nullptr;
}

RenderBuffer& Game::WriteBuffer() {
    return (*renderBuffers)[static_cast<size_t>(writeIndex)];
}

RunResult Game::Run() {
    dataFolder = std::string("/") + TREL_DATA_FOLDER + "/";
    running = true;
    levelChange = false;
    quitRequested = false;
    release = config_.release;
    while ((running || restarting) && !quitRequested) {
        try {
            Initialize();
        } catch (const StartDeclined& declined) {
            ReportOnStandardError(declined.what());
            return RunResult::InitializeFailed;
        } catch (const std::exception& error) {
            ReportOnStandardError(std::string("initialisation failed: ") + error.what());
            return RunResult::InitializeFailed;
        }
        running = true;
        restarting = false;
        SetUpScriptEngineProcess();
        isolate = NewRunIsolate();
        title = editMode ? editModeTitle : gameTitle;
        RunResult result = RunResult::Finished;
        try {
            MainLoop();
        } catch (const std::exception& error) {
            // The run is shut down cleanly and nothing follows it.
            ReportOnStandardError(std::string("the game stopped: ") + error.what());
            running = false;
            restarting = false;
            result = RunResult::LoopFailed;
        }
        std::cout << "UPDATE JOINED" << std::endl;
        Shutdown();
        DisposeRunIsolate(isolate);
        isolate = nullptr;
        scriptEngineReady = true;
        if (result != RunResult::Finished)
            return result;
    }
    return RunResult::Finished;
}

void Game::StartUp() {
    exeFolder = config_.exeFolder.empty() ? platform::FolderOfModulePath(platform::ExecutablePath())
                                          : config_.exeFolder;
    if (release)
        consoleEnabled = false;
    else
        OpenConsole();
    std::cout << "*** HOOK: Game:GameStarted ***" << std::endl;
    events = std::make_shared<EventSystem>(EventOwnerKind::Game);
    if (!restarting)
        nextLevel = "SplashScreens";
    RegisterNativeTypes();
}

void Game::Initialize() {
    iconResource = 101;
    serializeLiveCamera = false;
    StartUp();
    editorCursor = std::make_unique<EditorCursor>();
    ClickResolver::ResetCaptures();
    if (!restarting) {
        lastArchetype.clear();
        // Standard error, not the console: the shipped build keeps its
        // console closed, and without the folder its window stays blank.
        std::string dataPath = exeFolder + dataFolder;
        while (dataPath.size() > 1 && dataPath.back() == '/')
            dataPath.pop_back();
        const std::string problem = DataFolderProblem(dataPath);
        if (!problem.empty())
            ReportOnStandardError(problem);
        // A developer build hears of every error the GPU raises (a test
        // process has its own reporter already).
        if (!release && !platform::HasGpuErrorReporter())
            platform::SetGpuErrorReporter(
                [](const std::string& message) { GraphicsDevice::ReportError("GL: " + message); });
        // No window is a failed graphics start too: the game never runs
        // without one.
        std::unique_ptr<platform::NativeWindow> native;
        try {
            native = config_.makeWindow();
        } catch (const std::exception& error) {
            std::cerr << error.what() << std::endl;
        }
        if (native) {
            window = std::make_unique<Window>(std::move(native), iconResource);
            graphics = config_.makeGraphics();
        }
        if (!graphics || !graphics->Initialize(*window)) {
            std::cout << "FAILED TO INITIALIZE GRAPHICS MANAGER" << std::endl;
            const platform::Answer answer =
                graphics && graphics->device ? graphics->device->cardAnswer : platform::Answer::yes;
            ReleaseGraphics();
            if (answer == platform::Answer::no)
                throw StartDeclined("the graphics card question was answered No; the game ends");
            if (answer == platform::Answer::quit)
                throw StartDeclined("told to quit as the game started; the game ends");
            throw std::runtime_error("the graphics manager could not start");
        }
        // Not before: SDL's video start (libdbus, when it launches a session
        // bus) and the graphics card's box fork the game, and the child then
        // runs code that takes locks. glibc's fork resets malloc's own, but
        // not a sanitizer allocator's or another library's: one that a sound
        // system thread held at that moment is never released in the child,
        // which hangs, and the game with it as it waits for it. The box's
        // fork still meets the GL driver's threads and the box's watch.
        if (!levelChange && opensSoundEarly_)
            SoundManager::OpenDefaultSystemEarly();
        // Only now: a software renderer sizes its pool of drawing threads by
        // the processors its creator may use, and its threads inherit the
        // creator's mask. Made under the pin, it would draw on one core.
        platform::PinToFirstProcessor();
        // The window is made hidden. The switch to full screen shows it; a
        // game kept in a window shows it as a switch back to a window leaves
        // it, maximised.
        if (config_.fullscreen)
            graphics->SetFullscreen(true);
        else
            window->Native().Maximize();
        // Every frame asks for the wanted mode: a window wanted full screen
        // here would switch at the first frame whatever the build asked.
        graphics->fullscreenWanted = config_.fullscreen;
    }
    debugDraw = std::make_unique<DebugDraw>();
    if (!levelChange) {
        sound = config_.makeSound();
        sound->Initialize();
        TextDrawRequest loading;
        loading.text = "Loading...";
        loading.font = "Ariel";
        loading.size = 50.0f;
        loading.color = 0xFFFFFFFFu;
        loading.x = static_cast<float>(window->width / 2 - 100);
        loading.y = static_cast<float>(window->height / 2);
        loading.cameraIndex = 0;
        loading.screenSpace = true;
        (*renderBuffers)[0].texts.push_back(loading);
        graphics->Render((*renderBuffers)[0], true);
        LoadContent();
        graphics->QueueWarmUp();
    }
    // A level's first frame is the one a player waits for.
    graphics->HoldWarmUp();
    Input::Initialize();
}

void Game::Shutdown() {
    const ScriptEngineHold hold(isolate);
    for (Space& space : spaces) {
        if (!space.destroyed)
            QueueSpaceForDestruction(space);
    }
    DestroyPendingSpaces();
    ClearNativePools();
    ReleaseEngineTemplates();
    events->Clear();
    // Only a level change that leads into a next run keeps the loaded sound:
    // a quit, or a failure, in the frame of the request ends the game.
    const bool keepsLoadedContent = levelChange && restarting;
    if (!keepsLoadedContent) {
        ReleaseLoadedContent();
        if (sound)
            sound->Release();
        sound.reset();
    } else if (sound) {
        sound->ReleaseAllEvents();
    }
    ClearRunWorld();
    ReleaseContext();
    if (!restarting && graphics)
        graphics->Shutdown();
    ReleaseScriptComponents();
    debugDraw.reset();
    editorCursor.reset();
    if (!restarting) {
        graphics.reset();
        window.reset();
    }
}

void Game::ReleaseGraphics() {
    ReleaseLoadedContent();
    ClearRunWorld();
    editorCursor.reset();
    graphics.reset();
    window.reset();
    running = false;
}

void Game::ClearRunWorld() {
    linkIds.clear();
    archetypes.clear();
    entitiesById.clear();
    spaces.clear();
    spacesByName.clear();
    pendingSpaces.clear();
    exeFolder.clear();
    ResetRenderBuffers();
    frameCounter = 0;
    nextEntityId = 0;
}

void Game::ResetRenderBuffers() {
    for (RenderBuffer& buffer : *renderBuffers)
        buffer.Clear();
    readIndex = 0;
    writeIndex = 1;
    lastIndex = 2;
}

void Game::RegisterComponentType(const std::string& name, const ComponentType& type) {
    componentTypes.try_emplace(name, type);
}

const ComponentType* Game::FindComponentType(const std::string& name) const {
    const auto found = componentTypes.find(name);
    return found == componentTypes.end() ? nullptr : &found->second;
}

void Game::Quit() {
    running = false;
    quitRequested = true;
}

void Game::MainLoop() {
    if (!running)
        return;
    FirstFrame();
    frameStart = platform::PerformanceCounter();
    do {
        Frame();
    } while (running);
}

void Game::FirstFrame() {
    LoadScriptsAndArchetypes();
    BindScriptTemplates();
    LoadLevel(nextLevel);
}

void Game::Update(float dt) {
    // The frame's dispatches to scripts all enter the engine inside this
    // hold, which takes the lock and enters the isolate once for all of them.
    const ScriptEngineHold hold(isolate);
    // Nothing holds an entity between frames but through its handle.
    for (Space& space : spaces)
        space.entities.Reclaim();
    const float scaled = Scaled(dt, timeScale);
    if (window && window->Native().HasInputFocus())
        Input::Poll();
    if (!editMode) {
        stepAccumulator += dt;
        if (stepAccumulator > stepCap)
            stepAccumulator = stepCap;
        while (stepAccumulator > fixedStep) {
            // A listener of the step before may have changed the scale.
            UpdateNativePools(UpdateStage::FixedStep, Scaled(fixedStep, timeScale));
            stepAccumulator -= fixedStep;
            ++fixedStepsRun;
        }
        UpdateNativePools(UpdateStage::Simulation, scaled);
    }
    UpdateSpaceScripts(scaled, dt);
    if (sound)
        sound->Update();
    ClickResolver::Resolve(editorCursor && editorCursor->active);
    if (editorCursor)
        editorCursor->Update();
    UpdateNativePools(UpdateStage::Drawing, scaled);
}

void Game::UpdateSpaceScripts(float scaled, float dt) {
    for (Space& space : spaces) {
        if (space.destroyed)
            continue;
        if (!editMode && isolate) {
            if (scaled > 0.0f && !space.paused && space.events->HasList("onLogicUpdate"))
                DispatchUpdateEvent(*space.events, "onLogicUpdate", scaled);
            if (space.events->HasList("onFrameUpdate"))
                DispatchUpdateEvent(*space.events, "onFrameUpdate", dt);
        }
        ClickResolver::Update(space);
        space.camera.Update(scaled);
    }
}

void Game::Frame() {
    const int64_t now = platform::PerformanceCounter();
    const float dt = static_cast<float>(now - frameStart) / static_cast<float>(counterFrequency);
    frameStart = platform::PerformanceCounter();

    RunEditorActions();
    if (Input::CheckSystemInput("autoplay"))
        Input::autoplay = true;
    if (Input::CheckSystemInput("deactivate_autoplay"))
        Input::autoplay = false;

    WriteBuffer().Reset(frameCounter);
    Update(dt);
    for (const Space& space : spaces)
        WriteBuffer().cameraViews.push_back(space.camera.GetViewTransform());
    HandOff();
    RunDebugActions();
    PumpMessages();

    readIndex = lastIndex;
    // Sorting orders the buffer's small keys and leaves the records as
    // queued, so the completed buffer is drawn where it is.
    RenderBuffer& drawn = (*renderBuffers)[static_cast<size_t>(readIndex)];
    drawn.SortByDepth();
    graphics->Render(drawn, false);

    PumpMessages();
    if (title != appliedTitle) {
        window->Native().SetTitle(title);
        appliedTitle = title;
    }
    if (levelChange) {
        running = false;
        restarting = true;
    }
    // A quit in the same frame as a restart or level change still ends the
    // game: a new run would start on a closed window.
    if (quitRequested) {
        running = false;
        restarting = false;
    }
}

void Game::HandOff() {
    RenderBuffer& written = WriteBuffer();
    written.stamp = frameCounter;
    frameCounter += 1;
    lastIndex = writeIndex;
    const auto stampOf = [this](int index) {
        return (*renderBuffers)[static_cast<size_t>(index)].stamp;
    };
    switch (readIndex) {
    case 0:
        writeIndex = stampOf(2) < stampOf(1) ? 2 : 1;
        break;
    case 1:
        writeIndex = stampOf(2) < stampOf(0) ? 2 : 0;
        break;
    default:
        writeIndex = stampOf(1) < stampOf(0) ? 1 : 0;
        break;
    }
}

void Game::RunEditorActions() {
    if (!editorCursor)
        return;
    if (Input::CheckSystemInput("console") && !release)
        editorCursor->active = !editorCursor->active;
    if (!editorCursor->active)
        return;
    Space* main = FindSpaceByName("main");
    if (Input::CheckSystemInput("create_terrain_at_mouse") && main) {
        if (Entity* terrain = CreateTerrain(*main).Get()) {
            terrain->transform.translation = MouseToWorld(*main);
            editorCursor->selectedId = terrain->id;
        }
    }
    if (Input::CheckSystemInput("create_entity_at_mouse") && main)
        editorCursor->CreateEntityAtMouse(*main, "");
    if (Input::CheckSystemInput("create_last_archetype") && main)
        editorCursor->CreateEntityAtMouse(*main, lastArchetype);
    // The new entities' scripts cannot take the space away: spaces live
    // until the run ends.
    const auto zoomBy = [main](float change) {
        if (!main)
            return;
        const float size = main->camera.size + change;
        main->camera.size = size > 0.001f ? size : 0.001f;
    };
    if (Input::CheckInput("zoom_in"))
        zoomBy(-0.2f);
    if (Input::CheckInput("zoom_out"))
        zoomBy(0.2f);
}

void Game::RunDebugActions() {
    if (release)
        return;
    if (Input::CheckSystemInput("load_level")) {
        levelChange = true;
        editMode = false;
        suspendTweening = false;
    }
    if (Input::CheckSystemInput("restart")) {
        title = loadingTitle;
        editMode = false;
        suspendTweening = false;
        running = false;
        restarting = true;
    }
    if (Input::CheckSystemInput("editor_activate")) {
        title = loadingTitle;
        editMode = true;
        levelChange = true;
        suspendTweening = true;
        running = false;
        restarting = true;
    }
    if (Input::CheckSystemInput("editor_save") && editMode)
        SaveLevel();
}

void Game::PumpMessages() {
    const platform::PumpResult pumped = window->Native().Pump();
    if (pumped.quit || pumped.destroyed)
        Quit();
}

Space& Game::CreateSpace(const std::string& name) {
    if (spacesByName.count(name))
        throw std::runtime_error("Tried to create a space with the name of an existing space");
    Space& space = spaces.emplace_back(name);
    spacesByName[name] = &space;
    int index = 0;
    for (Space& each : spaces)
        each.index = index++;
    return space;
}

Space* Game::FindSpaceByName(const std::string& name) {
    const auto found = spacesByName.find(name);
    return found == spacesByName.end() ? nullptr : found->second;
}

void Game::QueueSpaceForDestruction(Space& space) {
    space.destroyed = true;
    pendingSpaces.push_back(&space);
}

void Game::DestroyPendingSpaces() {
    bool destroyedAny = false;
    while (!pendingSpaces.empty()) {
        Space* space = pendingSpaces.front();
        spacesByName.erase(space->name);
        spaces.remove_if([space](const Space& each) { return &each == space; });
        pendingSpaces.pop_front();
        destroyedAny = true;
    }
    if (destroyedAny) {
        int index = 0;
        for (Space& each : spaces)
            each.index = index++;
    }
}

Handlet<Entity> Game::FindEntityByID(int32_t id) const {
    const auto found = entitiesById.find(id);
    return found == entitiesById.end() ? Handlet<Entity>() : found->second;
}

int32_t Game::GetUniqueIDFromLinkID(int32_t linkId) const {
    const auto found = linkIds.find(linkId);
    return found == linkIds.end() ? 0 : found->second;
}

Handlet<Entity> Game::FindEntityByLinkID(int32_t linkId) const {
    const auto found = linkIds.find(linkId);
    return found == linkIds.end() ? Handlet<Entity>() : FindEntityByID(found->second);
}

void Game::PauseAllExcept(const std::string& name) {
    for (Space& space : spaces) {
        if (space.name != name)
            space.paused = true;
    }
}

} // namespace Trel
