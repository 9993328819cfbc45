#include "core/console_log.h"
#include "core/game.h"
#include "script/script_object.h"
#include "script/script_values.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <type_traits>

namespace Trel {

namespace {
constexpr const char* compileErrorTitle = "JavaScript Compilation Error : ";
constexpr const char* runErrorTitle = "JavaScript Run Error : ";

enum class FileRun { Unreadable, Failed, Ran };

// Runs a script file in the context under its content name, which error
// reports show. A script that fails is reported and the caller goes on.
FileRun RunScriptFile(v8::Isolate* isolate, v8::Local<v8::Context> context, const std::string& name,
                      const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return FileRun::Unreadable;
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // Opened but refused to be read, as a folder is.
        return FileRun::Unreadable;
    }
    v8::TryCatch caught(isolate);
    v8::ScriptOrigin origin(isolate, ScriptString(isolate, name));
    v8::Local<v8::Script> script;
    if (!v8::Script::Compile(context, ScriptString(isolate, text), &origin).ToLocal(&script)) {
        ReportScriptError(isolate, caught, compileErrorTitle);
        return FileRun::Failed;
    }
    if (script->Run(context).IsEmpty()) {
        ReportScriptError(isolate, caught, runErrorTitle);
        return FileRun::Failed;
    }
    return FileRun::Ran;
}

// Whether a top-level let, const or class of the scripts that ran holds an
// object of this name: such a binding is seen by later scripts but is not a
// member of the global object. Only a plain identifier is looked up, so the
// lookup cannot be made to run anything but the binding's read.
bool LexicalObjectNamed(v8::Isolate* isolate, v8::Local<v8::Context> context,
                        const std::string& name) {
    const auto identifierStart = [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$';
    };
    if (name.empty() || !identifierStart(name[0]) || name == "this" || name == "null")
        return false;
    for (const char c : name) {
        if (!identifierStart(c) && !std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    v8::TryCatch caught(isolate);
    v8::Local<v8::Script> lookup;
    v8::Local<v8::Value> kind;
    if (!v8::Script::Compile(context, ScriptString(isolate, "typeof " + name)).ToLocal(&lookup) ||
        !lookup->Run(context).ToLocal(&kind))
        return false;
    const std::string answer = ToStdString(isolate, kind);
    return answer == "object" || answer == "function";
}

// A declared "defaultValue" as a default of type V.
template <class V> V DefaultAs(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    if constexpr (std::is_same_v<V, bool>)
        return ToBool(isolate, value);
    else if constexpr (std::is_same_v<V, uint32_t>)
        return ToLow32Bits(isolate, value);
    else if constexpr (std::is_same_v<V, int32_t>)
        return static_cast<int32_t>(ToLow32Bits(isolate, value));
    else if constexpr (std::is_same_v<V, float>)
        return ToFloat(isolate, value);
    else
        return ToStdString(isolate, value);
}

// Reads the property declarations of one script component type. Reading runs
// script (getters, valueOf, proxies), so every step may throw: a throw is
// reported and costs the declaration it happened in, never the others.
class PropertyReader {
  public:
    PropertyReader(v8::Isolate* isolate, v8::Local<v8::Context> context, std::string typeName,
                   FileRun run)
        : isolate_(isolate), context_(context), caught_(isolate), typeName_(std::move(typeName)),
          run_(run) {}

    // The type's table; nothing when the context holds no object of the
    // type's name, in which case the type is left unregistered so that a
    // corrected file registers at the next run.
    std::optional<PropertyTable> Read() {
        v8::Local<v8::Value> type;
        if (!Get(context_->Global(), typeName_).ToLocal(&type)) {
            Threw();
            return std::nullopt;
        }
        if (!type->IsObject()) {
            WarnNoType();
            return std::nullopt;
        }
        PropertyTable table;
        v8::Local<v8::Value> declared;
        if (!Get(type.As<v8::Object>(), "properties").ToLocal(&declared)) {
            Threw();
            return table;
        }
        if (declared->IsUndefined())
            return table;
        if (!declared->IsObject()) {
            ConsoleWarning("Component " + typeName_ + " has no properties",
                           "Its \"properties\" is not an object.");
            return table;
        }
        ReadEach(declared.As<v8::Object>(), table);
        return table;
    }

  private:
    void ReadEach(v8::Local<v8::Object> declared, PropertyTable& table) {
        v8::Local<v8::Array> names;
        if (!declared
                 ->GetOwnPropertyNames(context_, v8::PropertyFilter::ONLY_ENUMERABLE,
                                       v8::KeyConversionMode::kConvertToString)
                 .ToLocal(&names)) {
            Threw();
            return;
        }
        for (uint32_t i = 0; i < names->Length(); ++i) {
            v8::Local<v8::Value> name;
            if (!names->Get(context_, i).ToLocal(&name)) {
                Threw();
                continue;
            }
            if (!name->IsString())
                continue;
            const std::string propertyName = ToStdString(isolate_, name);
            v8::Local<v8::Value> entry;
            if (!declared->GetRealNamedProperty(context_, name.As<v8::String>()).ToLocal(&entry) &&
                Threw())
                continue;
            if (entry.IsEmpty() || !entry->IsObject()) {
                WarnSkipped(propertyName, "Its description is not an object.");
                continue;
            }
            std::optional<PropertyInfo> info = ReadOne(propertyName, entry.As<v8::Object>());
            if (info)
                table.try_emplace(propertyName, std::move(*info));
        }
    }

    std::optional<PropertyInfo> ReadOne(const std::string& propertyName,
                                        v8::Local<v8::Object> entry) {
        v8::Local<v8::Value> typeCode;
        if (!Get(entry, "type").ToLocal(&typeCode))
            return Failed();
        const auto kind = static_cast<int32_t>(ToLow32Bits(isolate_, typeCode));
        if (Threw())
            return std::nullopt;
        if (kind < static_cast<int32_t>(PropertyKind::Bool) ||
            kind > static_cast<int32_t>(PropertyKind::Vector)) {
            WarnSkipped(propertyName, "Its \"type\" " + std::to_string(kind) +
                                          " is not one of 1 (bool) to 6 (vector).");
            return std::nullopt;
        }
        if (static_cast<PropertyKind>(kind) == PropertyKind::Vector)
            return PropertyInfo::ForScript(0.0f, 0.0f);
        v8::Local<v8::Value> given;
        if (!Get(entry, "defaultValue").ToLocal(&given))
            return Failed();
        // Bool to String: the kinds left once vectors are answered.
        PropertyInfo info;
        VisitKind(static_cast<PropertyKind>(kind), [&](auto tag) {
            using Value = typename decltype(tag)::Value;
            if constexpr (std::is_scalar_v<Value> || std::is_same_v<Value, std::string>)
                info = PropertyInfo::ForScript(DefaultAs<Value>(isolate_, given));
        });
        if (Threw())
            return std::nullopt;
        return info;
    }

    v8::MaybeLocal<v8::Value> Get(v8::Local<v8::Object> object, const std::string& key) {
        return object->Get(context_, ScriptString(isolate_, key));
    }

    // Reports a pending exception and clears it for the next step.
    bool Threw() {
        if (!caught_.HasCaught())
            return false;
        ReportScriptError(isolate_, caught_, runErrorTitle);
        caught_.Reset();
        return true;
    }

    std::optional<PropertyInfo> Failed() {
        Threw();
        return std::nullopt;
    }

    // Names the cause the file shows: the error it stopped on, or a type
    // defined where the global object does not hold it.
    void WarnNoType() {
        std::string reason;
        if (run_ == FileRun::Failed)
            reason = "Its file stopped on the error above before the global object held an "
                     "object named " +
                     typeName_ + ".";
        else if (LexicalObjectNamed(isolate_, context_, typeName_))
            reason = "Its file defines " + typeName_ +
                     " with a top-level let, const or class, which is not a member of the "
                     "global object: define the type with var.";
        else
            reason = "After its file ran, the global object holds no object named " + typeName_ +
                     ": define it as var " + typeName_ + " = { ... };";
        ConsoleWarning("Skipped component " + typeName_, reason);
    }

    void WarnSkipped(const std::string& propertyName, const std::string& reason) {
        ConsoleWarning("Skipped property " + propertyName + " of component " + typeName_, reason);
    }

    v8::Isolate* isolate_;
    v8::Local<v8::Context> context_;
    v8::TryCatch caught_;
    std::string typeName_;
    FileRun run_;
};

} // namespace

void Game::LoadScriptsAndArchetypes() {
    MakeScriptContext();
    // The lock is held across every file: loaders nest their own entries.
    ScriptEntry entry(isolate);
    LoadContentFolder(
        nullptr, "Libraries",
        [this](const std::string& name, const std::string& path, void* data) {
            LoadLibraryScript(name, path, data);
        },
        "lib");
    LoadContentFolder(
        nullptr, "Components",
        [this](const std::string& name, const std::string& path, void* data) {
            LoadComponentScript(name, path, data);
        },
        "");
    LoadContentFolder(
        nullptr, "Archetypes",
        [this](const std::string& name, const std::string& path, void* data) {
            LoadArchetype(name, path, data);
        },
        "archetype");
    ConsolePrintLine("Done loading archetypes.", ConsoleColor::grey, ConsoleColor::black);
}

void Game::LoadLibraryScript(const std::string& name, const std::string& path, void*) {
    ScriptEntry entry(isolate);
    if (entry.Entered().IsEmpty())
        return;
    RunScriptFile(isolate, entry.Entered(), name, path);
}

void Game::LoadComponentScript(const std::string& name, const std::string& path, void*) {
    ScriptEntry entry(isolate);
    const v8::Local<v8::Context> context = entry.Entered();
    if (context.IsEmpty())
        return;
    const FileRun run = RunScriptFile(isolate, context, name, path);
    if (run == FileRun::Unreadable)
        return;
    std::optional<PropertyTable> properties = PropertyReader(isolate, context, name, run).Read();
    // A name already registered, a native type's included, keeps its entry.
    if (properties)
        RegisterComponentType(name, ComponentType::ForScript(name, std::move(*properties)));
}

} // namespace Trel
