// A hostile crowd for the collision events: N circle bodies piled on one
// point, so that every body touches every other, through one frame of the
// game's three fixed steps (each body sends its events, moves, then all
// collide). With listeners:1 every body has one script listener for
// "onCollisionPersist", as a game that counts contacts would; with
// listeners:0 the events find no listener. The pile is put back on its
// point before every frame, so each frame sends N * (N - 1) persisting
// events per step.
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "physics/rigid_body.h"
#include "script/script_engine.h"
#include "script/script_values.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace Trel;

constexpr float fixedStep = 1.0f / 60.0f;

struct PiledScene {
    PiledScene(int64_t count, bool listeners) {
        SetUpScriptEngineProcess();
        GameConfig config;
        config.exeFolder = "/nonexistent";
        game = std::make_unique<Game>(std::move(config));
        isolate = NewRunIsolate();
        game->isolate = isolate;
        game->MakeScriptContext();
        game->BindScriptTemplates();
        RigidBody::RegisterType();
        const ScriptEntry entry(isolate);
        const v8::Local<v8::Context> context = entry.Entered();
        const v8::Local<v8::Function> connect =
            v8::Script::Compile(context,
                                ScriptString(isolate, "(function (entity, id) {"
                                                      "  Trel.Connect({owner_id: id}, 'entity',"
                                                      "    'onCollisionPersist', entity,"
                                                      "    function (self, contact) {});"
                                                      "})"))
                .ToLocalChecked()
                ->Run(context)
                .ToLocalChecked()
                .As<v8::Function>();
        Space& space = game->CreateSpace("main");
        for (int64_t i = 0; i < count; ++i) {
            Entity& entity = *space.CreateEntity("Pebble").Get();
            Component& body = *entity.AddComponent("RigidBody").Get();
            body.SetFloat("bodyRadius", 0.5f);
            entity.InitializeComponents();
            entities.push_back(&entity);
            if (!listeners)
                continue;
            v8::Local<v8::Value> arguments[] = {entity.ScriptObject(),
                                                v8::Integer::New(isolate, entity.id)};
            connect->Call(context, v8::Undefined(isolate), 2, arguments).ToLocalChecked();
        }
    }
    ~PiledScene() {
        game->Shutdown();
        game->ReleaseScriptState();
        DisposeRunIsolate(isolate);
        game->isolate = nullptr;
    }

    void Pile() {
        for (Entity* entity : entities) {
            entity->transform.translation = {0.0f, 0.0f};
            auto& body = static_cast<RigidBody&>(*entity->GetComponent("RigidBody").Get());
            body.body.velocity = {0.0f, 0.0f};
        }
    }

    std::unique_ptr<Game> game;
    v8::Isolate* isolate = nullptr;
    std::vector<Entity*> entities;
};

void BM_PiledBodiesFrame(benchmark::State& state) {
    PiledScene scene(state.range(0), state.range(1) != 0);
    // The first step records the contacts; from the next on they persist.
    scene.Pile();
    RigidBody::FixedStep(fixedStep);
    for (auto _ : state) {
        scene.Pile();
        for (int step = 0; step < 3; ++step)
            RigidBody::FixedStep(fixedStep);
    }
}
BENCHMARK(BM_PiledBodiesFrame)
    ->ArgNames({"bodies", "listeners"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({400, 0})
    ->Args({400, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
