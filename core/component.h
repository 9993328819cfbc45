#pragma once

#include "core/component_type.h"
#include "core/handlet.h"
#include "core/property.h"
#include "core/scriptable.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Trel {

class Entity;
class Space;

// A unit of behaviour or data attached to an entity, read and written by
// property name through its own property table. Its kept script object lives
// until the component shuts down.
class Component : public Scriptable {
  public:
    // The template of the type's script objects; null for types that give
    // scripts none.
    virtual ScriptTemplate* ObjectTemplate() { return nullptr; }
    // The component's kept script object, bound to its cell at every call;
    // empty for a type without objects. Needs an entered context.
    v8::Local<v8::Object> ScriptObject();

    virtual void Initialize() = 0;
    // When the component leaves its entity, and when its pool is cleared.
    virtual void Shutdown() = 0;
    // Builds the property table and writes the type's defaults.
    virtual void InitializeProperties() = 0;
    // Gives the component's storage back.
    virtual void Release() = 0;
    // Told when another component was added to or taken off its entity, for
    // a type that keeps what it found among them. Runs no script.
    virtual void NeighboursChanged() {}

    // A getter of another kind than the property's reads the kind's zero
    // value, a setter writes nothing.
    virtual bool GetBool(const std::string& name) = 0;
    virtual void SetBool(const std::string& name, bool value) = 0;
    virtual int32_t GetInt(const std::string& name) = 0;
    virtual void SetInt(const std::string& name, int32_t value) = 0;
    virtual uint32_t GetUnsigned(const std::string& name) = 0;
    virtual void SetUnsigned(const std::string& name, uint32_t value) = 0;
    virtual float GetFloat(const std::string& name) = 0;
    virtual void SetFloat(const std::string& name, float value) = 0;
    virtual std::string GetString(const std::string& name) = 0;
    virtual void SetString(const std::string& name, std::string value) = 0;
    virtual Vector2 GetVector(const std::string& name) = 0;
    virtual void SetVector(const std::string& name, float x, float y) = 0;
    virtual std::vector<Vector2> GetPointList(const std::string& name) = 0;
    virtual void SetPointList(const std::string& name, std::vector<Vector2> points) = 0;
    virtual Color GetColor(const std::string& name) = 0;
    virtual void SetColor(const std::string& name, float r, float g, float b, float a) = 0;

    // Writes the value's member of the given kind through the setter of that
    // kind; None writes nothing.
    void SetByKind(const std::string& name, PropertyKind valueKind, const PropertyData& value);
    // Reads through the getter of the given kind into that kind's member.
    PropertyData GetByKind(const std::string& name, PropertyKind valueKind);

    // What a pool's walk reads of every component comes first.
    bool alive = false;
    ComponentKind kind = ComponentKind::None;
    Handlet<Entity> owner;
    // Set for script components only.
    Space* space = nullptr;
    // The component's own handle: its cell, at the generation it was made.
    Handlet<Component> cell;
    std::string typeName;
    std::unordered_map<std::string, PropertySlot> properties;

  protected:
    // The field of a property of the given kind; null for another kind, and
    // (with a warning) for a name the type does not have.
    void* FieldFor(const std::string& name, PropertyKind wanted);
    // Fills the property table from the type's registration and writes the
    // defaults of the kinds that have one.
    void BuildPropertyTable();
};

// What a typed getter reads on a kind mismatch or an unknown name.
inline const Color absentColor{1.0f, 1.0f, 1.0f, 1.0f};

} // namespace Trel
