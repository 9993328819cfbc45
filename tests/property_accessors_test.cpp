/*
 * Checks how the property accessors bound to a native component convert, store and read back
 * script values. The fixture registers Dial's fields with their kinds, builds its object template
 * from those registrations, and exposes a dial(id) lookup. NewDial then hands each test a native
 * Dial next to the script variable that reaches it. The tests compare the native field with what
 * script reads: conversions by kind, vector and colour views, copies between components, and a
 * component that is removed while script still holds its object or is partway through a write.
 */
#include "core/component.h"
#include "core/system_component.h"
#include "event_fixture.h"
#include "script/property_accessors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace Trel {
namespace {

using testing::DataOf;

// A native type with a property of every kind, whose script objects carry
// only the property accessors.
struct Dial : SystemComponent<Dial> {
    bool lit = false;
    uint32_t mask = 0;
    int32_t count = 0;
    float level = 0.0f;
    std::string label;
    Vector2 offset{3.0f, 4.0f};
    std::vector<Vector2> outline;
    Color tint{0.5f, 0.5f, 0.5f, 0.5f};

    // One template is shared by every Dial, and each Dial's script object comes from it. TearDown
    // releases it after the components are cleared.
    static inline ScriptTemplate objects{"Dial"};
    ScriptTemplate* ObjectTemplate() override { return &objects; }
    void Initialize() override {}
    void Shutdown() override {}
    void Update(float) override {}

    static void BindScript(v8::Isolate* isolate) {
        // Builds the template under a script entry and binds onto it the properties registered for
        // objects.type. SetUp calls this after Register, which supplies those properties.
        ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
        BindProperties(objects.Build(isolate), objects.type);
    }
};

// A script world with Dial registered and bound, and a global
//   dial(id)  the entity's Dial object, undefined when it has none
struct PropertyAccessors : testing::EventWorld {
    void SetUp() override {
        EventWorld::SetUp();
        // Each kind is given by the field it points to. The extra arguments of lit through offset
        // are values of that kind, while outline and tint give none.
        Dial::Register("Dial",
                       {
                           {"lit", PropertyInfo(FieldOf<&Dial::lit>(), false)},
                           {"mask", PropertyInfo(FieldOf<&Dial::mask>(), 0u)},
                           {"count", PropertyInfo(FieldOf<&Dial::count>(), 0)},
                           {"level", PropertyInfo(FieldOf<&Dial::level>(), 0.0f)},
                           {"label", PropertyInfo(FieldOf<&Dial::label>(), std::string())},
                           {"offset", PropertyInfo(FieldOf<&Dial::offset>(), 0.0f, 0.0f)},
                           {"outline", PropertyInfo(FieldOf<&Dial::outline>())},
                           {"tint", PropertyInfo(FieldOf<&Dial::tint>())},
                       },
                       false);
        Dial::BindScript(isolate);
        // Looks the entity up from the first argument and returns nothing, which reads as
        // undefined, when there is no such entity or it has no Dial.
        SetGlobalFunction(
            "dial",
            [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                PropertyAccessors& world = DataOf<PropertyAccessors>(info);
                const Entity* entity = world.EntityOf(info[0]);
                if (Component* found = entity ? entity->GetComponent("Dial").Get() : nullptr)
                    ReturnObject(info, found->ScriptObject());
            },
            this);
    }

    void TearDown() override {
        // The components go first, then the template their script objects were made from, then the
        // world.
        Dial::ClearAll();
        Dial::objects.Release();
        EventWorld::TearDown();
    }

    // A new entity with a Dial, reachable from script as `name`.
    Dial& NewDial(const std::string& name) {
        Entity& entity = NewEntity(name);
        Dial& made = static_cast<Dial&>(*entity.AddComponent("Dial").Get());
        // The script variable keeps the object after the component is gone, which lets the later
        // tests reach a removed Dial through it.
        Run("var " + name + " = dial(" + std::to_string(entity.id) + ");");
        return made;
    }
};

// Prints with the stream's default float format, so 0.1f prints as "0.1" and a NaN as "nan". The
// outline and any unlisted name give an empty string.
std::string FieldText(const Dial& dial, const std::string& property) {
    std::ostringstream text;
    if (property == "lit")
        text << (dial.lit ? "true" : "false");
    else if (property == "mask")
        text << dial.mask;
    else if (property == "count")
        text << dial.count;
    else if (property == "level")
        text << dial.level;
    else if (property == "label")
        text << dial.label;
    else if (property == "offset")
        text << dial.offset.x << "," << dial.offset.y;
    else if (property == "tint")
        text << dial.tint.r << "," << dial.tint.g << "," << dial.tint.b << "," << dial.tint.a;
    return text.str();
}

struct Assignment {
    const char* property;
    const char* assigned;
    const char* stored;   // the native field afterwards
    const char* readBack; // what the script reads then (the x of a vector)
};

TEST_F(PropertyAccessors, AssignmentsConvertByTheKindOfTheProperty) {
    // Integers truncate toward zero and wrap modulo 2^32: 2^32 + 5 stores 5, and NaN stores 0. A
    // mask of -1 stores 4294967295 but reads back as -1. A float of 0.1 reads back widened, as
    // 0.10000000149011612. Any non-empty string is true. A label stores the text of the value,
    // even "undefined". A vector from a number gets NaN members, a missing member becomes NaN, and
    // undefined or null leave the field as it was.
    const Assignment cases[] = {
        {"count", "3.7", "3", "3"},
        {"count", "-3.7", "-3", "-3"},
        {"count", "NaN", "0", "0"},
        {"count", "'12.5'", "12", "12"},
        {"count", "Math.pow(2, 32) + 5", "5", "5"},
        {"mask", "-1", "4294967295", "-1"},
        {"mask", "4294967295", "4294967295", "-1"},
        {"level", "'2.5'", "2.5", "2.5"},
        {"level", "0.1", "0.1", "0.10000000149011612"},
        {"level", "'fast'", "nan", "NaN"},
        {"lit", "'no'", "true", "true"},
        {"lit", "0", "false", "false"},
        {"label", "undefined", "undefined", "undefined"},
        {"label", "12", "12", "12"},
        {"offset", "{x: 1, y: 2}", "1,2", "1"},
        {"offset", "5", "nan,nan", "NaN"},
        {"offset", "undefined", "3,4", "3"},
        {"offset", "null", "3,4", "3"},
        {"offset", "{x: 1}", "1,nan", "1"},
        {"tint", "{r: 1, g: 0, b: 0.25, a: 1}", "1,0,0.25,1", "1"},
        {"tint", "{g: 1}", "nan,1,nan,nan", "NaN"},
        // A colour starts at the registered opaque white.
        {"tint", "null", "1,1,1,1", "1"},
    };
    int number = 0;
    for (const Assignment& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " = " + c.assigned);
        // Each case gets a fresh Dial under its own variable (d0, d1, …), so it starts from the
        // defaults and no var is declared twice.
        const std::string name = "d" + std::to_string(number++);
        Dial& dial = NewDial(name);
        // Ending the script in 'stored' makes its result fixed when the assignment succeeds; a
        // throw would show as "threw: …" instead.
        EXPECT_EQ(Run(name + "." + c.property + " = " + c.assigned + "; 'stored'"), "stored");
        EXPECT_EQ(FieldText(dial, c.property), c.stored);
        // A vector or colour reads back as an object, so only its x or r is compared.
        const std::string suffix = std::string(c.property) == "offset" ? ".x"
                                   : std::string(c.property) == "tint" ? ".r"
                                                                       : "";
        EXPECT_EQ(Run(name + "." + c.property + suffix), c.readBack);
    }
}

TEST_F(PropertyAccessors, ViewsReadAndWriteTheFieldInPlace) {
    Dial& dial = NewDial("d");
    // v is a view onto the field. Writing v.x reaches dial.offset, and a native write shows in
    // v.y.
    Run("var v = d.offset; v.x = 7;");
    EXPECT_EQ(dial.offset.x, 7.0f);
    dial.offset.y = 9.0f;
    EXPECT_EQ(Run("v.y"), "9");
    // Every read of the property makes a new view object, so two reads are never identical.
    EXPECT_EQ(Run("d.offset === d.offset"), "false");
    // A point list has no accessor.
    EXPECT_EQ(Run("'outline' in d"), "false");
}

TEST_F(PropertyAccessors, AColourViewOfOneComponentAssignedToAnotherCopiesIt) {
    Dial& source = NewDial("a");
    Dial& target = NewDial("b");
    source.tint = {0.25f, 0.5f, 0.75f, 1.0f};
    // Assigning one view to another property copies the values across.
    Run("b.tint = a.tint;");
    EXPECT_EQ(FieldText(target, "tint"), "0.25,0.5,0.75,1");
    // A copy: the source going on changing leaves the target alone.
    Run("a.tint.r = 0;");
    EXPECT_EQ(target.tint.r, 0.25f);
}

TEST_F(PropertyAccessors, AGoneComponentReadsUndefinedAndTakesNoWrites) {
    Dial& dial = NewDial("d");
    // The Dial just made belongs to the last entity of the space.
    const int32_t id = space->entities.back().id;
    Run("var v = d.offset, c = d.tint;");
    // After destroy, every property of d reads undefined and takes writes without throwing. This
    // includes the views v and c taken before.
    Run("destroy(" + std::to_string(id) + ")");
    for (const char* property : {"lit", "mask", "count", "level", "label", "offset", "tint"}) {
        SCOPED_TRACE(property);
        EXPECT_EQ(Run("String(d." + std::string(property) + ")"), "undefined");
        EXPECT_EQ(Run("d." + std::string(property) + " = {x: 1, r: 1}; 'quiet'"), "quiet");
    }
    EXPECT_EQ(Run("String(v.x) + ' ' + String(c.r)"), "undefined undefined");
    // The removed component's slot is reused: the old object does not reach
    // the new occupant.
    Dial& next = NewDial("n");
    // The new Dial sits at the very address of the removed one.
    EXPECT_EQ(&next, &dial);
    Run("d.count = 5;");
    EXPECT_EQ(next.count, 0);
}

TEST_F(PropertyAccessors, AnAssignmentConvertsBeforeItFindsTheComponent) {
    NewDial("d");
    const std::string id = std::to_string(space->entities.back().id);
    // The conversion removes the component: nothing is stored, nothing is
    // thrown.
    EXPECT_EQ(Run("d.level = {valueOf() { destroy(" + id + "); return 5; }}; 'quiet'"), "quiet");
    EXPECT_EQ(Run("String(d.level)"), "undefined");
    // A conversion that throws stores nothing and the script sees the throw.
    Dial& other = NewDial("e");
    // A throw inside a conversion reaches the script, and Run reports it as "threw: " and its
    // message.
    EXPECT_EQ(Run("e.count = {valueOf() { throw 'no count'; }}"), "threw: no count");
    EXPECT_EQ(Run("e.offset = {x: 1, get y() { throw 'no y'; }}"), "threw: no y");
    EXPECT_EQ(Run("e.label = {toString() { throw 'no text'; }}"), "threw: no text");
    EXPECT_EQ(other.count, 0);
    // offset stays 3,4 even though x converted before y threw, so no vector is stored partly.
    EXPECT_EQ(FieldText(other, "offset"), "3,4");
    EXPECT_EQ(other.label, "");
}

} // namespace
} // namespace Trel
