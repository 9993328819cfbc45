#pragma once

#include "core/component.h"
#include "script/script_object.h"

#include <string>

namespace Trel {

class Entity;

// A component whose type is written in script. Its behaviour is the object
// the type's "Create" returned (the instance, kept as the component's script
// object); the typed properties are the instance's own properties of the same
// names. Allocated one by one: the entity deletes it when it removes it.
class UserComponent : public Component {
  public:
    // Makes a component of the script type for the entity by calling the
    // type's "Create" with the entity's id, then writes the type's defaults.
    // A missing or failing "Create" is reported and gives a null handle, as
    // does an entity that a script destroyed meanwhile.
    static Handlet<Component> Create(const std::string& typeName, Entity* entity);

    // Calls the instance's "Initialize", when it has one, with the entity's
    // object and the module object; not in edit mode. Its script errors are
    // reported.
    void Initialize() override;
    void Shutdown() override;
    void InitializeProperties() override { BuildPropertyTable(); }
    void Release() override {}

    // The scalar and string kinds read and write the instance's properties;
    // a name missing from the table, or of another kind, reads the kind's
    // zero and stores nothing. The vector, point-list and colour kinds keep
    // nothing.
    bool GetBool(const std::string& name) override;
    void SetBool(const std::string& name, bool value) override;
    int32_t GetInt(const std::string& name) override;
    void SetInt(const std::string& name, int32_t value) override;
    uint32_t GetUnsigned(const std::string& name) override;
    void SetUnsigned(const std::string& name, uint32_t value) override;
    float GetFloat(const std::string& name) override;
    void SetFloat(const std::string& name, float value) override;
    std::string GetString(const std::string& name) override;
    void SetString(const std::string& name, std::string value) override;
    Vector2 GetVector(const std::string&) override { return {}; }
    void SetVector(const std::string&, float, float) override {}
    std::vector<Vector2> GetPointList(const std::string&) override { return {}; }
    void SetPointList(const std::string&, std::vector<Vector2>) override {}
    Color GetColor(const std::string&) override { return absentColor; }
    void SetColor(const std::string&, float, float, float, float) override {}

    // The component's module object, made on first use and bound to the
    // component at every call; empty while the run has no module template.
    // Needs an entered context.
    v8::Local<v8::Object> ModuleObject();

    // The run's module template, with "AddProperty".
    static void BindModuleScript(v8::Isolate* isolate);
    // Lets go of the run's cached "Create" functions and the module template.
    static void ReleaseScriptCache();

  private:
    // Runs `act` on the instance and the property's key when the table has
    // `name` with `kind`; `fallback` otherwise, and (reported) when the
    // script fails.
    template <class R, class Act>
    R OnInstance(const std::string& name, PropertyKind kind, R fallback, Act act);
    // The instance's property `name` read through `convert` when the table
    // has it with `kind`; `fallback` otherwise, and when reading fails.
    template <class V, class Convert>
    V ReadInstance(const std::string& name, PropertyKind kind, V fallback, Convert convert);
    // Sets the instance's property `name` when the table has it with `kind`.
    template <class Make> void WriteInstance(const std::string& name, PropertyKind kind, Make make);

    KeptHandle<v8::Value> initialize_;
    Scriptable module_;
};

} // namespace Trel
