#include "script/script_values.h"

#include "core/console_log.h"
#include "core/scriptable.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Trel {

std::string ToStdString(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    // Mostly a short name: written once into a buffer on the stack, with no
    // conversion, measuring or allocation but the result's. Room for three
    // bytes per unit is room for the whole text, which V8 then writes as it
    // writes a text of unknown length, lone surrogates included.
    constexpr int room = 120;
    if (!value.IsEmpty() && value->IsString()) {
        const v8::Local<v8::String> text = value.As<v8::String>();
        if (text->Length() <= room / 3) {
            char buffer[room];
            // Copying one-byte text is quicker than encoding it, and text all
            // in ASCII is its own UTF-8.
            if (text->IsOneByte()) {
                const int copied = text->WriteOneByte(isolate, reinterpret_cast<uint8_t*>(buffer),
                                                      0, -1, v8::String::NO_NULL_TERMINATION);
                if (std::all_of(buffer, buffer + copied,
                                [](char each) { return static_cast<unsigned char>(each) < 0x80; }))
                    return std::string(buffer, static_cast<size_t>(copied));
            }
            const int written =
                text->WriteUtf8(isolate, buffer, room, nullptr, v8::String::NO_NULL_TERMINATION);
            return std::string(buffer, static_cast<size_t>(written));
        }
    }
    // Utf8Value swallows a failed conversion and leaves a null buffer.
    const v8::String::Utf8Value text(isolate, value);
    return *text ? std::string(*text, static_cast<size_t>(text.length())) : std::string();
}

double ToNumber(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    return value->NumberValue(isolate->GetCurrentContext()).FromMaybe(std::nan(""));
}

float ToFloat(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    return static_cast<float>(ToNumber(isolate, value));
}

int32_t ToInt32(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    return value->Int32Value(isolate->GetCurrentContext()).FromMaybe(0);
}

uint32_t ToLow32Bits(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    const int64_t whole = value->IntegerValue(isolate->GetCurrentContext()).FromMaybe(0);
    return static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

bool ToBool(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    return value->BooleanValue(isolate);
}

namespace {
constexpr const char* keyTexts[] = {"x", "y", "r", "g", "b", "a"};
constexpr size_t keyCount = std::size(keyTexts);

// The run's key names; those of an earlier run are never handed out.
struct KeyNames {
    uint64_t run = 0;
    v8::Eternal<v8::String> names[keyCount];
};

// Reached from script reads, so a failure (only a string too long, which
// these never are) must not abort the process.
v8::Local<v8::String> InternalizedName(v8::Isolate* isolate, const char* text) {
    return v8::String::NewFromUtf8(isolate, text, v8::NewStringType::kInternalized)
        .FromMaybe(v8::String::Empty(isolate));
}
} // namespace

v8::Local<v8::String> KeyName(v8::Isolate* isolate, Key key) {
    static KeyNames kept;
    if (kept.run != LiveRunNumber() || isolate != scriptIsolate) {
        if (isolate != scriptIsolate)
            return InternalizedName(isolate, keyTexts[static_cast<size_t>(key)]);
        for (size_t i = 0; i < keyCount; ++i)
            kept.names[i].Set(isolate, InternalizedName(isolate, keyTexts[i]));
        kept.run = LiveRunNumber();
    }
    return kept.names[static_cast<size_t>(key)].Get(isolate);
}

namespace {
// The named members of any object as single floats, read in order; false for
// undefined and null, and when a read throws, whose exception goes on to the
// calling script: the caller must not act on a half-read value.
template <size_t N>
bool ScriptToFloats(v8::Isolate* isolate, v8::Local<v8::Value> value, const Key (&names)[N],
                    float (&numbers)[N]) {
    if (value->IsUndefined() || value->IsNull())
        return false;
    const v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::TryCatch caught(isolate);
    v8::Local<v8::Object> object;
    if (!value->ToObject(context).ToLocal(&object)) {
        caught.ReThrow();
        return false;
    }
    for (size_t i = 0; i < N; ++i) {
        v8::Local<v8::Value> read;
        if (object->Get(context, KeyName(isolate, names[i])).ToLocal(&read))
            numbers[i] = ToFloat(isolate, read);
        if (read.IsEmpty() || caught.HasCaught()) {
            caught.ReThrow();
            return false;
        }
    }
    return true;
}
} // namespace

std::optional<Vector2> ScriptToVec2(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    static const Key names[] = {Key::x, Key::y};
    float numbers[2];
    if (!ScriptToFloats(isolate, value, names, numbers))
        return std::nullopt;
    return Vector2{numbers[0], numbers[1]};
}

std::optional<Color> ScriptToColor(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    static const Key names[] = {Key::r, Key::g, Key::b, Key::a};
    float numbers[4];
    if (!ScriptToFloats(isolate, value, names, numbers))
        return std::nullopt;
    return Color{numbers[0], numbers[1], numbers[2], numbers[3]};
}

void SetMethod(v8::Local<v8::Context> context, v8::Local<v8::Object> object, const char* name,
               v8::FunctionCallback callback) {
    v8::Isolate* isolate = context->GetIsolate();
    const v8::Local<v8::Function> function =
        v8::FunctionTemplate::New(isolate, callback)->GetFunction(context).ToLocalChecked();
    const v8::Local<v8::String> key = ScriptString(isolate, name);
    function->SetName(key);
    object->Set(context, key, function).Check();
}

v8::Local<v8::String> ScriptString(v8::Isolate* isolate, const std::string& text) {
    return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                   static_cast<int>(text.size()))
        .FromMaybe(v8::String::Empty(isolate));
}

v8::MaybeLocal<v8::Object> ScriptPoint(v8::Local<v8::Context> context, Vector2 point) {
    v8::Isolate* isolate = context->GetIsolate();
    const v8::Local<v8::Object> made = v8::Object::New(isolate);
    if (!made->CreateDataProperty(context, KeyName(isolate, Key::x),
                                  v8::Number::New(isolate, point.x))
             .FromMaybe(false) ||
        !made->CreateDataProperty(context, KeyName(isolate, Key::y),
                                  v8::Number::New(isolate, point.y))
             .FromMaybe(false))
        return {};
    return made;
}

namespace {
// An error entry with `title` and `text`, then in light red where the message
// points: the script's resource name, ", Line Number <n> : " and the source
// line.
void PrintScriptReport(v8::Isolate* isolate, v8::Local<v8::Message> message,
                       const std::string& title, const std::string& text) {
    const v8::Local<v8::Context> context = isolate->GetCurrentContext();
    ConsoleError(title, text);
    ConsolePrint(ToStdString(isolate, message->GetScriptResourceName()), ConsoleColor::lightRed,
                 ConsoleColor::black);
    const int line = message->GetLineNumber(context).FromMaybe(0);
    ConsolePrint(", Line Number " + std::to_string(line) + " : ", ConsoleColor::lightRed,
                 ConsoleColor::black);
    v8::Local<v8::String> source;
    const std::string sourceLine =
        message->GetSourceLine(context).ToLocal(&source) ? ToStdString(isolate, source) : "";
    ConsolePrintLine(sourceLine, ConsoleColor::lightRed, ConsoleColor::black);
}
} // namespace

bool ReportScriptError(v8::Isolate* isolate, const v8::TryCatch& caught, const std::string& title) {
    const v8::Local<v8::Message> message = caught.Message();
    if (message.IsEmpty())
        return false;
    PrintScriptReport(isolate, message, title, ToStdString(isolate, caught.Exception()));
    return true;
}

void ReportScriptMistake(v8::Isolate* isolate, const std::string& title, const std::string& text) {
    // A type error made here, not thrown, carries the stack of the script
    // that is calling the engine: its top frame is the call.
    const v8::Local<v8::Value> error = v8::Exception::TypeError(ScriptString(isolate, text));
    const v8::Local<v8::Message> message = v8::Exception::CreateMessage(isolate, error);
    // Written out here: the error's own toString is the script's to replace.
    PrintScriptReport(isolate, message, title, "TypeError: " + text);
}

} // namespace Trel
