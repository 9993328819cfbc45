/*
 * Tests script-side Vector and Color views that read and write fields of C++ widgets through
 * recycled handle cells. WidgetPool keeps widgets in a vector and re-points every cell after each
 * add or removal, so a view reaches its widget through the cell and not through a fixed address.
 * The Views fixture starts two widgets and installs the script functions widget, tint, grow and
 * remove over the pool. Each test runs scripts, then compares both the script's result and the C++
 * fields the views should or should not have touched.
 */
#include "script/value_objects.h"
#include "script_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace Trel {
namespace {

using testing::DataOf;

// The owner the views reach: two vectors chosen by a key, and one color.
struct Widget {
    Vector2 position;
    Vector2 scale;
    Color tint;
};

// A pool that moves its widgets as it grows and fills a removed slot with its
// last widget, re-pointing their cells, like the engine's component pools.
struct WidgetPool {
    // emplace_back may reallocate and move every widget, so Repoint runs after each add, not only
    // for the new one; the new cell starts with no object until then.
    void Add() {
        items.emplace_back();
        cells.push_back(recycler.Acquire(nullptr));
        Repoint();
    }
    // The removed widget's cell goes back to the recycler before its slot is refilled by the last
    // widget and that widget's cell. When index is the last slot, both assignments copy an element
    // onto itself before the pops.
    void Remove(size_t index) {
        recycler.Release(cells[index]);
        items[index] = items.back();
        cells[index] = cells.back();
        items.pop_back();
        cells.pop_back();
        Repoint();
    }
    // Keeps the invariant that cells[i] points at items[i] at its current address.
    void Repoint() {
        for (size_t i = 0; i < items.size(); ++i)
            cells[i]->object = &items[i];
    }

    std::vector<Widget> items;
    // Parallel to items: one cell per widget, same index.
    std::vector<HandleCell<Widget>*> cells;
    CellRecycler<Widget> recycler;
};

// Key 0 selects position; any other key selects scale.
Vector2* SelectVector(Widget& widget, int32_t key) {
    return key == 0 ? &widget.position : &widget.scale;
}
// The key is ignored: a widget has one tint.
Color* SelectTint(Widget& widget, int32_t) {
    return &widget.tint;
}
using VectorOfWidget = CellViewSource<Widget, Vector2, SelectVector>;
using TintOfWidget = CellViewSource<Widget, Color, SelectTint>;

struct Views : testing::ScriptWorld {
    void SetUp() override {
        ScriptWorld::SetUp();
        // Widgets 0 and 1, all fields zero.
        pool.Add();
        pool.Add();
        // widget(i, key): a new view of widget i's position (key 0) or scale (1).
        SetGlobalFunction(
            "widget",
            [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                v8::Isolate* isolate = info.GetIsolate();
                WidgetPool& pool = DataOf<WidgetPool>(info);
                // The view holds the widget's cell, not its address, which is what lets it follow
                // the widget when the pool moves.
                const auto cell = pool.cells[static_cast<size_t>(ToInt32(isolate, info[0]))];
                info.GetReturnValue().Set(
                    MakeVectorView(isolate->GetCurrentContext(), VectorOfWidget::source,
                                   VectorOfWidget::Target(cell, ToInt32(isolate, info[1]))));
            },
            &pool);
        SetGlobalFunction(
            "tint",
            [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                v8::Isolate* isolate = info.GetIsolate();
                WidgetPool& pool = DataOf<WidgetPool>(info);
                const auto cell = pool.cells[static_cast<size_t>(ToInt32(isolate, info[0]))];
                info.GetReturnValue().Set(MakeColorView(isolate->GetCurrentContext(),
                                                        TintOfWidget::source,
                                                        TintOfWidget::Target(cell, 0)));
            },
            &pool);
        SetGlobalFunction(
            "grow",
            [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                // Adds info[0] widgets; zero or a negative count adds none.
                for (int i = ToInt32(info.GetIsolate(), info[0]); i > 0; --i)
                    DataOf<WidgetPool>(info).Add();
            },
            &pool);
        SetGlobalFunction(
            "remove",
            [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                DataOf<WidgetPool>(info).Remove(
                    static_cast<size_t>(ToInt32(info.GetIsolate(), info[0])));
            },
            &pool);
    }

    // Passed as the data of every global function, which DataOf reads back.
    WidgetPool pool;
};

TEST_F(Views, WritesReachTheOwnerInSinglePrecision) {
    // The field is a float, so 0.1 reads back as the double nearest to the float 0.1, and the
    // string '2.5' is converted to the number 2.5.
    EXPECT_EQ(Run("var v = widget(1, 0); v.x = 0.1; v.y = '2.5'; v.x"), "0.10000000149011612");
    EXPECT_EQ(pool.items[1].position.x, 0.1f);
    EXPECT_EQ(pool.items[1].position.y, 2.5f);
    EXPECT_EQ(pool.items[0].position.x, 0.0f);
    // 'two' converts to NaN, which is stored as is; the position written earlier is untouched.
    EXPECT_EQ(Run("widget(1, 1).y = 'two'; widget(1, 1).y"), "NaN");
    EXPECT_TRUE(std::isnan(pool.items[1].scale.y));
    EXPECT_EQ(pool.items[1].position.y, 2.5f);

    // Color components are not clamped: -3 is stored and read back unchanged.
    EXPECT_EQ(Run("var c = tint(0); c.r = 0.5; c.g = 1; c.b = -3; c.a = 0.25;"
                  "[c.r, c.g, c.b, c.a].join()"),
              "0.5,1,-3,0.25");
    EXPECT_EQ(pool.items[0].tint.b, -3.0f);
}

TEST_F(Views, EachReadIsANewObjectOverTheSameValue) {
    // Two calls give two distinct objects, yet a write through one is read through the other, and
    // both are instances of the script's Vector class.
    EXPECT_EQ(Run("var a = widget(0, 0), b = widget(0, 0); a.x = 7;"
                  "[a === b, b.x, a instanceof Vector].join()"),
              "false,7,true");
    EXPECT_EQ(Run("var c = tint(0), d = tint(0); d.a = 3; [c === d, c.a].join()"), "false,3");
}

TEST_F(Views, PrintAsTheirClassWithoutAnEnumerableTag) {
    // The string tag comes from the class, Vector2 and Color, even though the script constructor
    // is named Vector.
    EXPECT_EQ(Run("String(widget(0, 0)) + String(tint(0))"), "[object Vector2][object Color]");
    // The prototype has no enumerable own keys, while each view lists x and y (or r, g, b, a) as
    // its own keys, which is also what JSON.stringify walks.
    EXPECT_EQ(Run("Object.keys(Object.getPrototypeOf(widget(0, 0))).length + '' +"
                  "Object.keys(widget(0, 0)).join() + JSON.stringify(tint(0))"),
              "0x,y{\"r\":0,\"g\":0,\"b\":0,\"a\":0}");
}

TEST_F(Views, ObjectsMadeByScriptsViewNothing) {
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"new Vector().x", "undefined"},
        {"var v = new Vector(); v.y = 3; v.y", "undefined"},
        {"var c = new Color(1, 2, 3, 4); c.r = 1; [c.r, c.a].join()", ","},
        {"var v = new Vector(); v === Vector.call(v)", "true"},
        {"Object.create(widget(0, 0)).x = 4; widget(0, 0).x", "4"},
        {"var p = Object.create(new Color()); p.g", "undefined"},
        {"class Kept extends Vector {}; var k = new Kept(); k.x = 1; [k.x, k instanceof "
         "Vector].join()",
         ",true"},
        {"Reflect.construct(Color, [], Vector).r", "undefined"},
        // Called without `new` on an engine view, the classes leave it viewing.
        {"var w = widget(0, 0); Vector.call(w); Color.call(w); w.x = 2; widget(0, 0).x", "2"},
    };
    // Objects built by the script constructors have no cell: reads give undefined and writes are
    // dropped, while an object whose prototype is an engine view writes through to it.
    for (const auto& each : cases)
        EXPECT_EQ(Run(each.script), each.expected) << each.script;
}

TEST_F(Views, FollowTheOwnerWhenThePoolMovesAndReadUndefinedOnceItIsGone) {
    // grow(1500) forces the pool's vector to reallocate, moving widget 1; kept still reads the 5
    // written before.
    EXPECT_EQ(Run("var kept = widget(1, 1); kept.x = 5; var first = widget(0, 0);"
                  "grow(1500); kept.x"),
              "5");
    EXPECT_EQ(Run("kept.y = 6; widget(1, 1).y"), "6");
    EXPECT_EQ(pool.items[1].scale.y, 6.0f);

    // Removing widget 0 moves the pool's last widget into its slot: the old
    // views must not reach it.
    EXPECT_EQ(Run("remove(0); first.x = 9; [first.x, first.y].join()"), ",");
    // Slot 0 now holds the former widget 1, whose position was never written.
    EXPECT_EQ(pool.items[0].position.x, 0.0f);
    // A later widget reusing the released cell is not the removed one.
    EXPECT_EQ(Run("grow(1); first.x"), "undefined");
    EXPECT_EQ(Run("kept.x"), "5");
}

TEST_F(Views, AnAssignmentConvertsBeforeItFindsTheOwner) {
    // The conversion runs script that moves the pool or removes the owner.
    EXPECT_EQ(Run("var v = widget(1, 0); v.x = {valueOf() { grow(2000); return 3; }}; v.x"), "3");
    EXPECT_EQ(pool.items[1].position.x, 3.0f);
    // remove(1) takes the last widget, so the write made after the conversion has no owner and the
    // read gives undefined.
    EXPECT_EQ(Run("var c = tint(1); c.g = {valueOf() { remove(1); return 8; }}; c.g"), "undefined");
    EXPECT_EQ(pool.items[1].tint.g, 0.0f);
    // A throwing conversion reaches the script that assigned.
    EXPECT_EQ(Run("try { widget(0, 0).x = {valueOf() { throw 'no number'; }}; 'ok' }"
                  "catch (e) { e }"),
              "no number");
}

TEST_F(Views, ReplacingTheGlobalNamesLeavesViewsAlone) {
    // Views are still made with the engine's own classes after the globals Vector and Color are
    // overwritten.
    EXPECT_EQ(Run("Vector = function() { return {x: 42}; }; Color = null;"
                  "var v = widget(0, 0); v.x = 1.5; [v.x, tint(0) instanceof Object,"
                  "String(tint(0))].join()"),
              "1.5,true,[object Color]");
}

} // namespace
} // namespace Trel
