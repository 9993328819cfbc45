// A level with steady churn, as bullets and sparks make one: 200 entities
// alive, each with a sprite and a script component whose listener turns it
// every frame; every frame 100 more are made from their archetype and the
// oldest beyond 200 destroyed. The time is one frame's (the churn and the
// game update); the counters give the memory after 0, 100k or 1M entities
// were created after the first 200 and before the timed frames. Each count
// builds its own world and reaches its count in frames of 1,000 made.
//
// "rss_mb" is the process's resident memory. "kept_per_destroyed" is what the
// world holds (the C++ heap in use and the script heap's live objects, after
// a full collection) above what it held with its first 200 alive, per entity
// destroyed since: unlike the resident figure, it is not lowered by memory
// an earlier benchmark of the process freed.
#include "core/archetype.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "core/image.h"
#include "core/native_types.h"
#include "core/space.h"
#include "graphics/render_buffer.h"
#include "graphics/window.h"
#include "platform/null/null_window.h"
#include "script/script_engine.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace Trel;
namespace fs = std::filesystem;

constexpr size_t aliveCount = 200;
constexpr int madePerFrame = 100;
constexpr int madePerCatchUpFrame = 1000;

constexpr const char* sparkScript = R"(
var Spark = {
    Create: function (id) {
        return {
            owner_id: id,
            Initialize: function (entity) {
                var transform = entity.transform, turn = 0;
                Trel.Connect(this, "space", "onFrameUpdate", entity, null, function (owner, update) {
                    turn += update.dt;
                    transform.rotation = turn;
                });
            }
        };
    }
};
)";

double ResidentMegabytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// A game that is never run, with the space "main" seen through a 640x360
// window, a "Spark" archetype (a sprite and the script component) and the
// run's script context.
class ChurnWorld {
  public:
    ChurnWorld() {
        folder_ = fs::temp_directory_path() / ("trel-churn-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        std::ofstream(folder_ / "Spark.js") << sparkScript;

        GameConfig config;
        config.exeFolder = folder_.string();
        game_ = std::make_unique<Game>(std::move(config));
        game_->window = std::make_unique<Window>(std::make_unique<platform::NullWindow>());
        game_->window->width = 640;
        game_->window->height = 360;
        RegisterNativeTypes();
        Image& image = game_->resources->images["spark"] = Image("spark", {textureHandle, 0});
        image.width = 8;
        image.height = 8;
        image.pixelsPerUnit = 32;

        SetUpScriptEngineProcess();
        game_->isolate = NewRunIsolate();
        game_->MakeScriptContext();
        game_->BindScriptTemplates();
        game_->LoadComponentScript("Spark", (folder_ / "Spark.js").string(), nullptr);

        Archetype spark("Spark");
        spark.AddComponent("Sprite");
        PropertyValue imageName("image", PropertyKind::String);
        imageName.text = "spark";
        spark.AddProperty("Sprite", "image", imageName);
        spark.AddComponent("Spark");
        game_->archetypes["Spark"] = spark;
        space_ = &game_->CreateSpace("main");
        space_->camera.size = 10.0f;
    }

    ~ChurnWorld() {
        game_->Shutdown();
        game_->ReleaseScriptState();
        DisposeRunIsolate(game_->isolate);
        game_->isolate = nullptr;
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    ChurnWorld(const ChurnWorld&) = delete;
    ChurnWorld& operator=(const ChurnWorld&) = delete;

    // Makes `made` sparks, destroys the oldest beyond the alive count, then
    // runs the game update.
    void Frame(int made) {
        for (int i = 0; i < made; ++i) {
            const float x = static_cast<float>(created_ % 160) * 0.1f - 8.0f;
            const float y = static_cast<float>(created_ / 160 % 90) * 0.1f - 4.5f;
            const Handlet<Entity> spark = space_->CreateEntityAt("spark", {x, y}, "Spark");
            if (Entity* entity = spark.Get())
                entity->InitializeComponents();
            alive_.push_back(spark);
            ++created_;
        }
        while (alive_.size() > aliveCount) {
            if (Entity* oldest = alive_.front().Get())
                oldest->Destroy();
            alive_.pop_front();
        }
        game_->WriteBuffer().Reset(++frames_);
        game_->Update(1.0f / 60.0f);
    }

    // Makes and destroys sparks until `count` more were created.
    void CatchUp(int64_t count) {
        const int64_t until = created_ + count;
        while (created_ < until)
            Frame(madePerCatchUpFrame);
    }

    // The C++ heap in use and the script heap's live objects, after a full
    // collection.
    double HeldBytes() {
        game_->isolate->LowMemoryNotification();
        v8::HeapStatistics heap;
        game_->isolate->GetHeapStatistics(&heap);
        return static_cast<double>(mallinfo2().uordblks) +
               static_cast<double>(heap.used_heap_size());
    }

    int64_t Created() const { return created_; }

  private:
    fs::path folder_;
    std::unique_ptr<Game> game_;
    Space* space_ = nullptr;
    std::deque<Handlet<Entity>> alive_;
    int64_t created_ = 0;
    uint32_t frames_ = 0;
};

void BM_ChurnFrame(benchmark::State& state) {
    ChurnWorld world;
    world.Frame(static_cast<int>(aliveCount));
    const double startHeld = world.HeldBytes();
    const int64_t startCreated = world.Created();
    world.CatchUp(state.range(0));
    const int64_t destroyed = world.Created() - startCreated;
    const double held = world.HeldBytes();
    state.counters["rss_mb"] = ResidentMegabytes();
    if (destroyed > 0)
        state.counters["kept_per_destroyed"] = (held - startHeld) / static_cast<double>(destroyed);
    for (auto _ : state)
        world.Frame(madePerFrame);
}
BENCHMARK(BM_ChurnFrame)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
