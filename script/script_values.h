#pragma once

#include "core/color.h"
#include "core/vector2.h"

#include <cstdint>
#include <optional>
#include <string>
#include <v8.h>

namespace Trel {

// Conversions of script values for native callbacks. They need an entered
// context. When a conversion runs script that throws (a `valueOf` or
// `toString` of the script's own), they give the conversion's default and
// leave the exception pending, so it reaches the script that called the
// callback.

// The value's text as UTF-8; "" when it has none (a Symbol, an object whose
// `toString` throws, an object without any conversion). Unlike the others it
// leaves nothing pending: the text conversion swallows its own failure.
std::string ToStdString(v8::Isolate* isolate, v8::Local<v8::Value> value);
// A number; NaN when the value is not one.
double ToNumber(v8::Isolate* isolate, v8::Local<v8::Value> value);
float ToFloat(v8::Isolate* isolate, v8::Local<v8::Value> value);
// A 32-bit integer; NaN and undefined give 0.
int32_t ToInt32(v8::Isolate* isolate, v8::Local<v8::Value> value);
// An integer of which only the low 32 bits are kept.
uint32_t ToLow32Bits(v8::Isolate* isolate, v8::Local<v8::Value> value);
bool ToBool(v8::Isolate* isolate, v8::Local<v8::Value> value);

// Property names the engine reads and writes often, made once per run as
// internalized strings: neither making a key nor looking it up then
// searches the string table.
enum class Key { x, y, r, g, b, a };
v8::Local<v8::String> KeyName(v8::Isolate* isolate, Key key);

// The "x" and "y" of any object, in single precision (NaN where missing);
// no point at all for undefined and null, nor when reading one throws.
std::optional<Vector2> ScriptToVec2(v8::Isolate* isolate, v8::Local<v8::Value> value);
// The same for "r", "g", "b" and "a", read in that order.
std::optional<Color> ScriptToColor(v8::Isolate* isolate, v8::Local<v8::Value> value);

// A script string of native text (which may hold NUL characters).
v8::Local<v8::String> ScriptString(v8::Isolate* isolate, const std::string& text);

// A new plain object {x, y} of the point, made with own data properties, so
// that no setter a script put on Object.prototype runs. Empty, with the
// exception pending, should that still fail.
v8::MaybeLocal<v8::Object> ScriptPoint(v8::Local<v8::Context> context, Vector2 point);

// Sets a function made from a native callback on `object`.
void SetMethod(v8::Local<v8::Context> context, v8::Local<v8::Object> object, const char* name,
               v8::FunctionCallback callback);

// Prints a caught script error: an error entry with `title` and the
// exception's text, then in light red the script's resource name,
// ", Line Number <n> : " and the source line. An exception without a message
// prints nothing. Returns whether anything was printed.
bool ReportScriptError(v8::Isolate* isolate, const v8::TryCatch& caught, const std::string& title);

// Prints, the same way, a mistake a script made in its call of the engine,
// at the place of that call: the text is the message, as a TypeError's. Call
// it only from a callback a script is running.
void ReportScriptMistake(v8::Isolate* isolate, const std::string& title, const std::string& text);

} // namespace Trel
