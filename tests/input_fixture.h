/*
 * Gives each input test a clean Input state: the action tables are saved, cleared and refilled,
 * key, mouse, cursor and pad state reset, and fake devices installed for the test's lifetime.
 * TearDown puts the saved tables back and clears the mouse, cursor and autoplay flags.
 */
#pragma once

#include "input/action_tables.h"
#include "input/input.h"
#include "platform/null/fake_input_devices.h"

#include <gtest/gtest.h>

namespace Trel::testing {

// Input state as at process start, fresh action tables and fake devices;
// the tables and flags are put back afterwards.
struct InputTest : ::testing::Test {
    void SetUp() override {
        savedSystem = Input::systemActions;
        savedGame = Input::gameActions;
        Input::systemActions.clear();
        Input::gameActions.clear();
        AddSystemActions(Input::systemActions);
        AddGameActions(Input::gameActions);
        Input::keys = {};
        Input::previousKeys = {};
        Input::mouseDown = {};
        Input::previousMouseDown = {};
        Input::mouseState = {};
        Input::cursor = {};
        Input::gamepads = {};
        Input::inputMethod = InputMethod::Keyboard;
        Input::autoplay = false;
        // Setting the last method to Gamepad makes the first keyboard poll count as a change,
        // which the poll tests expect to see printed.
        previousInputMethod = InputMethod::Gamepad;
    }
    void TearDown() override {
        Input::systemActions = savedSystem;
        Input::gameActions = savedGame;
        Input::mouseDown = {};
        Input::cursor = {};
        Input::autoplay = false;
    }

    platform::FakeInputDevices& devices() { return fake.devices; }

    // The scoped member installs the fake devices for the fixture's lifetime.
    platform::ScopedFakeInputDevices fake;
    ActionMap savedSystem;
    ActionMap savedGame;
};

} // namespace Trel::testing
