/*
 * Adds global script functions for printing and input checks, and a global Console object whose
 * methods write to the engine console. BindPrint and BindInputChecks add to a global object
 * template, so they only reach contexts made from it later; BindConsole sets Console on the global
 * of a context that already exists. Each callback converts its first argument to a string.
 */
#include "core/console_log.h"
#include "core/game.h"
#include "input/input.h"
#include "script/script_object.h"
#include "script/script_values.h"

#include <iostream>

namespace Trel {

namespace {
void Print(const v8::FunctionCallbackInfo<v8::Value>& info) {
    // With no argument nothing is printed and no line ends; the text itself is followed by no
    // newline either.
    if (info.Length() < 1)
        return;
    ScriptEntry entry(info);
    // Written as it is: the script's text is never a format.
    std::cout << "JAVASCRIPT SAYS : " << ToStdString(info.GetIsolate(), info[0]);
}

// One callback serves both input checks: the template argument picks the function.
template <bool (*Check)(const std::string&)>
void InputCheck(const v8::FunctionCallbackInfo<v8::Value>& info) {
    // With no argument the result is undefined, not false.
    if (info.Length() < 1)
        return;
    ScriptEntry entry(info);
    const std::string name = ToStdString(info.GetIsolate(), info[0]);
    info.GetReturnValue().Set(Check(name));
}

void ConsoleWrite(const v8::FunctionCallbackInfo<v8::Value>& info) {
    ScriptEntry entry(info);
    ConsolePrint(ToStdString(info.GetIsolate(), info[0]), ConsoleColor::grey, ConsoleColor::black);
}

void ConsoleWriteLine(const v8::FunctionCallbackInfo<v8::Value>& info) {
    ScriptEntry entry(info);
    const std::string text = ToStdString(info.GetIsolate(), info[0]);
    // A console attribute is one byte: text colour low, background high.
    const int attribute =
        info.Length() < 2 ? ConsoleColor::grey : ToInt32(info.GetIsolate(), info[1]) & 0xFF;
    // Only the low byte counts: 0x1F3 is cut to 0xF3, giving text colour 3 and background 15.
    ConsolePrintLine(text, attribute & 0xF, attribute >> 4);
}

template <void (*Log)(const std::string&, const std::string&)>
void ConsoleEntry(const v8::FunctionCallbackInfo<v8::Value>& info) {
    ScriptEntry entry(info);
    const std::string title = ToStdString(info.GetIsolate(), info[0]);
    // The title is always converted, so a missing one reads "undefined"; a message that is not a
    // string becomes empty.
    const std::string message =
        info[1]->IsString() ? ToStdString(info.GetIsolate(), info[1]) : std::string();
    Log(title, message);
}

void SetFunction(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> global, const char* name,
                 v8::FunctionCallback callback) {
    // A function template, so each context made from this global template gets its own function.
    global->Set(ScriptString(isolate, name), v8::FunctionTemplate::New(isolate, callback));
}

} // namespace

void Game::BindPrint(v8::Local<v8::ObjectTemplate> global) {
    SetFunction(isolate, global, "print", Print);
}

void Game::BindInputChecks(v8::Local<v8::ObjectTemplate> global) {
    SetFunction(isolate, global, "CheckInput", InputCheck<&Input::CheckInput>);
    SetFunction(isolate, global, "CheckSystemInput", InputCheck<&Input::CheckSystemInput>);
}

void Game::BindConsole(v8::Local<v8::Context> context) {
    v8::Isolate* isolate = context->GetIsolate();
    const v8::Local<v8::Object> console = v8::Object::New(isolate);
    SetMethod(context, console, "Write", ConsoleWrite);
    SetMethod(context, console, "WriteLine", ConsoleWriteLine);
    SetMethod(context, console, "Info", ConsoleEntry<&ConsoleInfo>);
    SetMethod(context, console, "Error", ConsoleEntry<&ConsoleError>);
    SetMethod(context, console, "Warning", ConsoleEntry<&ConsoleWarning>);
    context->Global()->Set(context, ScriptString(isolate, "Console"), console).Check();
}

} // namespace Trel
