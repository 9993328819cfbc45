#pragma once

#include "core/component.h"
#include "core/component_pool.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"

#include <deque>
#include <string>

namespace Trel {

// The base of a native component type T: every component of T lives by value
// in one pool, reached through the cell of its slot. A slot keeps its cell for
// the whole process; each occupant gets a new generation of it, so a handle to
// a removed component reads null and never reaches the slot's next occupant.
template <class T> class SystemComponent : public Component {
  public:
    // A type that gives scripts an object keeps its template and answers
    // Component::ObjectTemplate with it; the component keeps the object.
    int32_t poolIndex = -1;

    virtual void Update(float dt) = 0;

    // Registers the type with the game (a name registered before keeps its
    // entry). Pausable types are not updated while their entity's space is
    // paused.
    static void Register(const std::string& name, PropertyTable properties, bool pausable) {
        registeredName = name;
        isPausable = pausable;
        game->RegisterComponentType(name, ComponentType(name, &Create, std::move(properties)));
    }

    // Gives the type's script objects, made from `made` (whose instances are
    // `type`'s), one accessor per registered property. The type's own script
    // binding calls it once its accessors and methods are on the template;
    // script/property_accessors.h has its body.
    static void BindProperties(v8::Local<v8::ObjectTemplate> made, const ScriptType& type);

    // An alive component owned by the entity, holding the type's defaults;
    // not yet initialised. Released slots are reused first in, first out.
    static Handlet<Component> Create(Entity* entity) {
        size_t index;
        if (!freeList.empty()) {
            index = freeList.front();
            freeList.pop_front();
            pool[index] = T();
        } else {
            index = pool.size();
            pool.emplace_back();
            if (slots.size() < pool.size())
                slots.emplace_back();
        }
        Slot& slot = slots[index];
        slot.released = false;
        T& component = pool[index];
        component.alive = true;
        component.typeName = registeredName;
        component.owner = entity->cell;
        component.properties.clear();
        component.kind = ComponentKind::System;
        component.poolIndex = static_cast<int32_t>(index);
        slot.cell.Rearm(&component);
        component.cell = Handlet<Component>(&slot.cell);
        component.InitializeProperties();
        return component.cell;
    }

    // Updates every alive component whose entity exists. Components appended
    // during the pass are updated in the same pass.
    static void UpdateAll(float dt) {
        for (size_t i = 0; i < pool.size(); ++i) {
            T& component = pool[i];
            if (!component.alive)
                continue;
            const Entity* entity = component.owner.Get();
            if (!entity)
                continue;
            if (isPausable && entity->space && entity->space->paused)
                continue;
            component.Update(dt);
        }
    }

    // Shuts down the alive components and empties the pool; every handle of
    // its components reads null from then on.
    static void ClearAll() {
        for (size_t i = 0; i < pool.size(); ++i) {
            if (pool[i].alive)
                pool[i].Shutdown();
        }
        for (size_t i = 0; i < pool.size(); ++i) {
            slots[i].cell.Clear();
            slots[i].released = false;
        }
        pool.clear();
        freeList.clear();
        if constexpr (requires { T::ReleaseScriptTemplate(); })
            T::ReleaseScriptTemplate();
    }

    void InitializeProperties() override { BuildPropertyTable(); }

    // The remover has taken the component off its entity and nulled its
    // cell; a slot released twice is still reused once.
    void Release() override {
        Slot& slot = slots[static_cast<size_t>(poolIndex)];
        if (slot.released)
            return;
        slot.released = true;
        freeList.push_back(static_cast<size_t>(poolIndex));
    }

    bool GetBool(const std::string& name) override { return Read<bool>(name, PropertyKind::Bool); }
    void SetBool(const std::string& name, bool value) override {
        Write(name, PropertyKind::Bool, value);
    }
    int32_t GetInt(const std::string& name) override {
        return Read<int32_t>(name, PropertyKind::Int);
    }
    void SetInt(const std::string& name, int32_t value) override {
        Write(name, PropertyKind::Int, value);
    }
    uint32_t GetUnsigned(const std::string& name) override {
        return Read<uint32_t>(name, PropertyKind::Unsigned);
    }
    void SetUnsigned(const std::string& name, uint32_t value) override {
        Write(name, PropertyKind::Unsigned, value);
    }
    float GetFloat(const std::string& name) override {
        return Read<float>(name, PropertyKind::Float);
    }
    void SetFloat(const std::string& name, float value) override {
        Write(name, PropertyKind::Float, value);
    }
    std::string GetString(const std::string& name) override {
        return Read<std::string>(name, PropertyKind::String);
    }
    void SetString(const std::string& name, std::string value) override {
        Write(name, PropertyKind::String, std::move(value));
    }
    Vector2 GetVector(const std::string& name) override {
        return Read<Vector2>(name, PropertyKind::Vector);
    }
    void SetVector(const std::string& name, float x, float y) override {
        Write(name, PropertyKind::Vector, Vector2{x, y});
    }
    std::vector<Vector2> GetPointList(const std::string& name) override {
        return Read<std::vector<Vector2>>(name, PropertyKind::PointList);
    }
    void SetPointList(const std::string& name, std::vector<Vector2> points) override {
        Write(name, PropertyKind::PointList, std::move(points));
    }
    Color GetColor(const std::string& name) override {
        void* field = FieldFor(name, PropertyKind::Color);
        return field ? *static_cast<Color*>(field) : absentColor;
    }
    void SetColor(const std::string& name, float r, float g, float b, float a) override {
        Write(name, PropertyKind::Color, Color{r, g, b, a});
    }

    static const ComponentPool<T>& Pool() { return pool; }
    static size_t FreeSlots() { return freeList.size(); }

  protected:
    // For a type whose own pool-wide passes write its components.
    static ComponentPool<T>& MutablePool() { return pool; }

  private:
    struct Slot {
        HandleCell<Component> cell;
        bool released = false;
    };

    template <class V> V Read(const std::string& name, PropertyKind wanted) {
        void* field = FieldFor(name, wanted);
        return field ? *static_cast<V*>(field) : V{};
    }
    template <class V> void Write(const std::string& name, PropertyKind wanted, V value) {
        if (void* field = FieldFor(name, wanted))
            *static_cast<V*>(field) = std::move(value);
    }

    // Live for the whole process: registration at every run's start sets the
    // name and the flag again.
    static inline ComponentPool<T> pool;
    static inline std::deque<Slot> slots;
    static inline std::deque<size_t> freeList;
    static inline std::string registeredName;
    static inline bool isPausable = false;
};

} // namespace Trel
