#include "script/script_values.h"

#include "core/console_log.h"

#include <cmath>

namespace Trel {

std::string ToStdString(v8::Isolate* isolate, v8::Local<v8::Value> value) {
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

std::optional<Vector2> ScriptToVec2(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    if (value->IsUndefined() || value->IsNull())
        return std::nullopt;
    const v8::Local<v8::Context> context = isolate->GetCurrentContext();
    // A getter or a conversion that throws gives no point: the caller must
    // not act on a half-read one. The exception goes on to the calling script.
    v8::TryCatch caught(isolate);
    v8::Local<v8::Object> object;
    if (!value->ToObject(context).ToLocal(&object)) {
        caught.ReThrow();
        return std::nullopt;
    }
    const auto coordinate = [&](const char* name) -> std::optional<float> {
        v8::Local<v8::Value> read;
        if (!object->Get(context, ScriptString(isolate, name)).ToLocal(&read))
            return std::nullopt;
        const float number = ToFloat(isolate, read);
        if (caught.HasCaught())
            return std::nullopt;
        return number;
    };
    const std::optional<float> x = coordinate("x");
    const std::optional<float> y = x ? coordinate("y") : std::nullopt;
    if (!x || !y) {
        caught.ReThrow();
        return std::nullopt;
    }
    return Vector2{*x, *y};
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

bool ReportScriptError(v8::Isolate* isolate, const v8::TryCatch& caught, const std::string& title) {
    const v8::Local<v8::Message> message = caught.Message();
    if (message.IsEmpty())
        return false;
    const v8::Local<v8::Context> context = isolate->GetCurrentContext();
    ConsoleError(title, ToStdString(isolate, caught.Exception()));
    ConsolePrint(ToStdString(isolate, message->GetScriptResourceName()), ConsoleColor::lightRed,
                 ConsoleColor::black);
    const int line = message->GetLineNumber(context).FromMaybe(0);
    ConsolePrint(", Line Number " + std::to_string(line) + " : ", ConsoleColor::lightRed,
                 ConsoleColor::black);
    v8::Local<v8::String> source;
    const std::string sourceLine =
        message->GetSourceLine(context).ToLocal(&source) ? ToStdString(isolate, source) : "";
    ConsolePrintLine(sourceLine, ConsoleColor::lightRed, ConsoleColor::black);
    return true;
}

} // namespace Trel
