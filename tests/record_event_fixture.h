#pragma once

#include "core/component.h"
#include "core/entity.h"
#include "event_fixture.h"

#include <string>

namespace Trel::testing {

// An event world whose scripts log the start, persist and end events of
// contacts or hits, each line prefixed by the number of the tick (a fixed
// step, or a frame) it came in:
//   e[name]                 {id} of the entity Name()d so
//   note(text)              logs a line
//   listen(name, event, f)  connects f to the entity's event
//   logEvents(name, prefix, describe)  logs "<name> <Start|Persist|End>
//                           <describe(event)>" for the events prefix + kind
//   readd(id)               the entity's component of the rebuilt type is
//                           removed and a new one made by Rebuild, as a
//                           handler that rebuilds it does
struct RecordEventWorld : EventWorld {
    void SetUp() override {
        EventWorld::SetUp();
        SetGlobalFunction("readd", &ReaddCallback, this);
        Run("var e = {}, tick = 0;"
            "function note(text) { log.push(tick + ' ' + text); }"
            "function listen(name, event, f) {"
            "  connect('entity', e[name].id, event, {owner_id: e[name].id}, f); }"
            "function named(entity) { return entity ? entity.name : 'gone'; }"
            "function logEvents(name, prefix, describe) {"
            "  ['Start', 'Persist', 'End'].forEach(function (kind) {"
            "    listen(name, prefix + kind, function (self, event) {"
            "      note(self.name + ' ' + kind + ' ' + describe(event)); }); }); }");
    }

    void Name(const Entity& entity) {
        Run("e['" + entity.name + "'] = {id: " + std::to_string(entity.id) + "};");
    }

    // Runs `count` ticks, numbering them on from the last.
    template <class Advance> void Ticks(int count, Advance advance) {
        for (int i = 0; i < count; ++i) {
            Run("++tick;");
            advance();
        }
    }

    // The lines logged since the last call.
    std::string Log() { return Run("var text = log.join('\\n'); log = []; text"); }

    // Adds and sets up the new component of the rebuilt type.
    virtual Component& Rebuild(Entity& entity) = 0;
    std::string rebuiltType;
    // Whether the last readd's new component took the old one's pool slot.
    bool reusedSlot = false;

  private:
    static void ReaddCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
        auto& world = DataOf<RecordEventWorld>(info);
        Entity* entity = world.EntityOf(info[0]);
        if (!entity)
            return;
        const Component* old = entity->GetComponent(world.rebuiltType).Get();
        entity->RemoveComponent(world.rebuiltType);
        world.reusedSlot = &world.Rebuild(*entity) == old;
    }
};

} // namespace Trel::testing
