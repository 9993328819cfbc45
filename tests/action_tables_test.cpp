/*
 * Checks the input action tables case by case. Each case describes what the keyboard, the first
 * pad and the mouse buttons read at one poll and at the next, and whether the named action of the
 * system or game table then answers true. The fake devices are driven through Apply and read by
 * Input::Poll, and CheckSystemInput and CheckInput answer from what the polls recorded, not from
 * the devices directly. A further test presses every pad control to show which actions answer only
 * to the keyboard, and the last shows zoom following the wheel flags as each poll reads them.
 */
#include "input_fixture.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace Trel {
namespace {

using platform::XInputGamepad;
using testing::InputTest;

using ActionTables = InputTest;

// What the devices read at one poll.
struct Sample {
    // Indices into the fake devices' key array; each listed key reads as down and every other key
    // as up.
    std::vector<int> keys;
    XInputGamepad pad;
    // Copied to the first two mouse buttons by Apply.
    bool mouseLeft = false;
    bool mouseRight = false;
};

// Keys alone: the pad stays neutral and both mouse buttons stay up.
Sample Keys(std::initializer_list<int> keys) {
    return {keys, {}};
}
Sample Buttons(uint16_t buttons) {
    Sample sample;
    sample.pad.wButtons = buttons;
    return sample;
}
// Sets one stick axis through a member pointer, such as LX below, leaving every other control at
// rest.
Sample Stick(int16_t XInputGamepad::*axis, int16_t value) {
    Sample sample;
    sample.pad.*axis = value;
    return sample;
}
// A right trigger reading together with buttons, for actions that need both at once.
Sample Trigger(uint8_t right, uint16_t buttons) {
    Sample sample = Buttons(buttons);
    sample.pad.bRightTrigger = right;
    return sample;
}
// Mouse buttons with optional keys down at the same poll, as create_last_archetype needs.
Sample Mouse(bool left, bool right, std::initializer_list<int> keys = {}) {
    return {keys, {}, left, right};
}

void Apply(platform::FakeInputDevices& devices, const Sample& sample) {
    // Clearing every key first keeps the previous sample's keys from staying down.
    devices.down = {};
    for (int key : sample.keys)
        devices.down[static_cast<size_t>(key)] = true;
    // Only pad 0 is set by any sample.
    devices.SetPad(0, sample.pad);
    devices.mouse[0] = sample.mouseLeft;
    devices.mouse[1] = sample.mouseRight;
}

// Selects which check a case asks: CheckSystemInput or CheckInput.
enum Table { system, gameTable };

struct Case {
    const char* action;
    Table table;
    Sample before;
    Sample now;
    // The expected result of asking for the action after the `now` poll.
    bool answer;
};

// Key indices used by the cases; other keys are written as characters or plain numbers.
constexpr int enter = 13, ctrl = 17, esc = 27, space = 32, left = 37, up = 38, right = 39,
              down = 40, lshift = 160, rshift = 161;
constexpr auto LX = &XInputGamepad::sThumbLX;
constexpr auto LY = &XInputGamepad::sThumbLY;
constexpr auto RX = &XInputGamepad::sThumbRX;
constexpr auto RY = &XInputGamepad::sThumbRY;
using namespace platform;

// Nothing pressed: the starting state for a case where only the current poll matters.
const Sample none;

// For edge actions, a press after nothing answers true and the same state held across both polls
// answers false; for hold actions such as jump_hold and move_left it is the reverse. god_mode's
// right trigger counts from 192 (191 fails) and needs padBack pressed with it, neither alone nor
// both held. menu_up fires on LY going from 24575 to 24576, not on 30000 held. move_left answers
// at -7849 but not at -7848. An action asked in the other table, or with other capitals, answers
// false.
const std::vector<Case> cases = {
    {"editor_activate", system, none, Keys({117}), true},
    {"editor_activate", system, Keys({117}), Keys({117}), false},
    {"deactivate_autoplay", system, none, Keys({esc}), true},
    {"deactivate_autoplay", system, none, Buttons(padStart), true},
    {"deactivate_autoplay", system, Buttons(padStart), Buttons(padStart), false},
    {"editor_save", system, none, Keys({118}), true},
    {"load_level", system, none, Keys({119}), true},
    {"load_level", system, none, Buttons(padBack), true},
    {"console", system, none, Keys({192}), true},
    {"create_terrain_at_mouse", system, none, Keys({113}), true},
    {"create_entity_at_mouse", system, none, Keys({112}), true},
    {"create_last_archetype", system, Keys({lshift}), Mouse(true, false, {lshift}), true},
    {"create_last_archetype", system, none, Mouse(true, false, {lshift}), false},
    {"create_last_archetype", system, Keys({rshift}), Mouse(true, false, {rshift}), false},
    {"create_last_archetype", system, Mouse(true, false, {lshift}), Mouse(true, false, {lshift}),
     false},
    {"restart", system, none, Keys({116}), true},
    {"autoplay", system, none, Keys({187}), true},
    {"autoplay", system, none, Keys({107}), false},
    {"god_mode", system, Keys({ctrl}), Keys({ctrl, 'G'}), true},
    {"god_mode", system, none, Keys({ctrl, 'G'}), false},
    {"god_mode", system, Trigger(192, 0), Trigger(192, padBack), true},
    {"god_mode", system, none, Trigger(192, padBack), true},
    {"god_mode", system, Trigger(191, 0), Trigger(191, padBack), false},
    {"god_mode", system, none, Trigger(255, 0), false},
    {"god_mode", system, none, Buttons(padBack), false},
    {"god_mode", system, Trigger(255, padBack), Trigger(255, padBack), false},
    {"next_level", system, Keys({ctrl}), Keys({ctrl, 'N'}), true},
    {"next_level", system, none, Keys({ctrl, 'N'}), false},
    {"next_level", system, Keys({'N'}), Keys({ctrl, 'N'}), false},
    {"previous_level", system, Keys({ctrl}), Keys({ctrl, 'B'}), true},
    {"end_game", system, Keys({ctrl}), Keys({ctrl, 'M'}), true},
    {"jump", system, none, Keys({space}), false},

    {"menu_up", gameTable, none, Keys({up}), true},
    {"menu_up", gameTable, Keys({up}), Keys({up}), false},
    {"menu_up", gameTable, none, Buttons(padDpadUp), true},
    {"menu_up", gameTable, none, Stick(RY, 32767), true},
    {"menu_up", gameTable, Stick(LY, 24575), Stick(LY, 24576), true},
    {"menu_up", gameTable, Stick(LY, 30000), Stick(LY, 30000), false},
    {"menu_up", gameTable, none, Stick(LY, 24575), false},
    {"menu_down", gameTable, none, Keys({down}), true},
    {"menu_down", gameTable, none, Buttons(padDpadDown), true},
    {"menu_down", gameTable, none, Stick(RY, -32768), true},
    {"menu_down", gameTable, Stick(LY, -24575), Stick(LY, -24576), true},
    {"menu_down", gameTable, Stick(LY, -30000), Stick(LY, -30000), false},
    {"menu_left", gameTable, none, Keys({left}), true},
    {"menu_left", gameTable, none, Buttons(padDpadLeft), true},
    {"menu_left", gameTable, none, Stick(RX, -30000), true},
    {"menu_left", gameTable, none, Stick(LX, -30000), true},
    {"menu_left", gameTable, none, Stick(LX, 30000), false},
    {"menu_right", gameTable, none, Keys({right}), true},
    {"menu_right", gameTable, none, Buttons(padDpadRight), true},
    {"menu_right", gameTable, none, Stick(RX, 30000), true},
    {"menu_right", gameTable, none, Stick(LX, 30000), true},
    {"menu_confirm", gameTable, none, Keys({space}), true},
    {"menu_confirm", gameTable, none, Keys({enter}), true},
    {"menu_confirm", gameTable, none, Buttons(padA), true},
    {"menu_confirm", gameTable, none, Buttons(padStart), true},
    {"menu_cancel", gameTable, none, Keys({esc}), true},
    {"menu_cancel", gameTable, none, Buttons(padB), true},
    {"menu_cancel", gameTable, none, Buttons(padBack), true},
    {"pause", gameTable, none, Keys({esc}), true},
    {"pause", gameTable, none, Buttons(padStart), true},
    {"pause", gameTable, Keys({esc}), Keys({esc}), false},
    {"jump", gameTable, none, Keys({space}), true},
    {"jump", gameTable, none, Buttons(padA), true},
    {"jump", gameTable, Keys({space}), Keys({space}), false},
    {"jump_hold", gameTable, Keys({space}), Keys({space}), true},
    {"jump_hold", gameTable, Buttons(padA), Buttons(padA), true},
    {"jump_hold", gameTable, none, Keys({space}), false},
    {"attack_punch", gameTable, none, Keys({'X'}), true},
    {"attack_punch", gameTable, none, Buttons(padX), true},
    {"attack_punch_hold", gameTable, Keys({'X'}), Keys({'X'}), true},
    {"attack_punch_hold", gameTable, Buttons(padX), Buttons(padX), true},
    {"throw", gameTable, none, Keys({'F'}), true},
    {"throw", gameTable, none, Buttons(padY), true},
    {"pickup_pressed", gameTable, none, Keys({'S'}), true},
    {"pickup_pressed", gameTable, none, Buttons(padB), true},
    {"pickup_hold", gameTable, Keys({'S'}), Keys({'S'}), true},
    {"pickup_hold", gameTable, Buttons(padB), Buttons(padB), true},
    {"pickup_hold", gameTable, none, Buttons(padB), false},
    {"move_left", gameTable, Keys({left}), Keys({left}), true},
    {"move_left", gameTable, none, Keys({left}), false},
    {"move_left", gameTable, Buttons(padDpadLeft), Buttons(padDpadLeft), true},
    {"move_left", gameTable, none, Stick(LX, -7849), true},
    {"move_left", gameTable, none, Stick(LX, -7848), false},
    {"move_right", gameTable, Keys({right}), Keys({right}), true},
    {"move_right", gameTable, Buttons(padDpadRight), Buttons(padDpadRight), true},
    {"move_right", gameTable, none, Stick(LX, 7849), true},
    {"move_right", gameTable, none, Stick(LX, 7848), false},
    {"evadeLeft", gameTable, none, Keys({'Z'}), true},
    {"evadeLeft", gameTable, none, Buttons(padLeftShoulder), true},
    {"evadeRight", gameTable, none, Keys({'C'}), true},
    {"evadeRight", gameTable, none, Buttons(padRightShoulder), true},
    {"Num1", gameTable, Keys({lshift}), Keys({lshift, 97}), true},
    {"Num5", gameTable, Keys({lshift}), Keys({lshift, 101}), true},
    {"Num9", gameTable, Keys({lshift}), Keys({lshift, 105}), true},
    {"Num2", gameTable, Keys({lshift}), Keys({lshift, 97}), false},
    {"Num1", gameTable, none, Keys({lshift, 97}), false},
    {"Num1", gameTable, none, Keys({97}), false},
    {"Num1", gameTable, Keys({rshift}), Keys({rshift, 97}), false},
    {"zoom_in", gameTable, Keys({up}), Keys({up}), true},
    {"zoom_in", gameTable, none, Keys({up}), false},
    {"zoom_out", gameTable, Keys({down}), Keys({down}), true},
    {"debug_explode", gameTable, none, Keys({'E'}), true},
    {"destroy_enemies_on_screen", gameTable, none, Keys({115}), true},
    {"damage_enemies_on_screen", gameTable, none, Keys({114}), true},
    {"debug_bullettime", gameTable, none, Buttons(padY), true},
    {"skip_menus", gameTable, none, Mouse(true, false), true},
    {"skip_menus", gameTable, none, Mouse(false, true), true},
    {"skip_menus", gameTable, Mouse(true, true), Mouse(true, true), false},
    {"skip_menus", gameTable, none, Keys({enter}), true},
    {"skip_menus", gameTable, none, Keys({space}), true},
    {"skip_menus", gameTable, none, Keys({esc}), true},
    {"skip_menus", gameTable, none, Buttons(padStart), true},
    {"skip_menus", gameTable, none, Buttons(padA), true},
    {"skip_menus", gameTable, none, Buttons(padB), false},
    {"Jump", gameTable, none, Keys({space}), false},
    {"no such action", gameTable, none, none, false},
    {"autoplay", gameTable, none, Keys({187}), false},
};

// Each case polls a neutral sample, then `before`, then `now`, so its answer depends only on those
// two samples.
TEST_F(ActionTables, EachActionAnswersForItsBindings) {
    for (const Case& c : cases) {
        // The reset keeps pad or mouse state left by an earlier case from turning this case's
        // first reading into a hold.
        devices().pads = {};
        Input::gamepads = {};
        Input::previousMouseDown = {};
        // Two readings before so the pad's first reading is behind us.
        Apply(devices(), Sample{});
        Input::Poll();
        Apply(devices(), c.before);
        Input::Poll();
        Apply(devices(), c.now);
        Input::Poll();
        const bool answer =
            c.table == system ? Input::CheckSystemInput(c.action) : Input::CheckInput(c.action);
        // The case index in the message identifies a failing row among the repeated action names.
        EXPECT_EQ(answer, c.answer) << c.action << " (case " << (&c - cases.data()) << ")";
        // Asking again answers the same.
        EXPECT_EQ(c.table == system ? Input::CheckSystemInput(c.action)
                                    : Input::CheckInput(c.action),
                  answer);
    }
    // The tables hold exactly these numbers of actions, so adding or removing one fails here until
    // the counts are updated.
    EXPECT_EQ(Input::systemActions.size(), 14u);
    EXPECT_EQ(Input::gameActions.size(), 34u);
}

TEST_F(ActionTables, KeyboardOnlyActionsIgnoreEveryPadControl) {
    // Actions bound to keys only; deactivate_autoplay and load_level are left out because the
    // cases show them answering to pad buttons.
    const std::vector<std::string> system = {"editor_activate",
                                             "editor_save",
                                             "console",
                                             "create_terrain_at_mouse",
                                             "create_entity_at_mouse",
                                             "create_last_archetype",
                                             "restart",
                                             "autoplay",
                                             "next_level",
                                             "previous_level",
                                             "end_game"};
    // Game-table actions bound to keys only. The cases tie Num1, Num5 and Num9 to keys 97, 101 and
    // 105 with left shift held, and every digit from 1 to 9 is added below.
    std::vector<std::string> game = {"zoom_in", "zoom_out", "debug_explode",
                                     "destroy_enemies_on_screen", "damage_enemies_on_screen"};
    for (int digit = 1; digit <= 9; ++digit)
        game.push_back("Num" + std::to_string(digit));
    // Every button bit, both triggers full, and all four stick axes at their positive maximum.
    XInputGamepad everything;
    everything.wButtons = 0xFFFF;
    everything.bLeftTrigger = everything.bRightTrigger = 255;
    everything.sThumbLX = everything.sThumbLY = everything.sThumbRX = everything.sThumbRY = 32767;
    // Pressed at the last poll, then held at this one: both codings are seen.
    for (int poll = 0; poll < 2; ++poll) {
        // A neutral first reading, then everything, so the second poll sees every control newly
        // pressed.
        devices().SetPad(0, poll == 0 ? XInputGamepad{} : everything);
        Input::Poll();
    }
    for (int poll = 0; poll < 2; ++poll) {
        for (const std::string& name : system)
            EXPECT_FALSE(Input::CheckSystemInput(name)) << name;
        for (const std::string& name : game)
            EXPECT_FALSE(Input::CheckInput(name)) << name;
        // Polling the same pad again turns every control into a hold for the second pass.
        devices().SetPad(0, everything);
        Input::Poll();
    }
}

TEST_F(ActionTables, ZoomFollowsTheWheelFlagsOfTheLatestPoll) {
    // Index 3 is the flag that zoom_in follows; index 4, set below, is the one that zoom_out
    // follows.
    devices().mouse[3] = true;
    Input::Poll();
    EXPECT_TRUE(Input::CheckInput("zoom_in"));
    EXPECT_FALSE(Input::CheckInput("zoom_out"));
    // The next message clears the flag, which the next poll reads.
    devices().mouse[3] = false;
    // The answer still comes from the last poll, which saw the flag set.
    EXPECT_TRUE(Input::CheckInput("zoom_in"));
    Input::Poll();
    EXPECT_FALSE(Input::CheckInput("zoom_in"));
    // A flag left standing across polls keeps zooming.
    devices().mouse[4] = true;
    Input::Poll();
    Input::Poll();
    EXPECT_TRUE(Input::CheckInput("zoom_out"));
}

} // namespace
} // namespace Trel
