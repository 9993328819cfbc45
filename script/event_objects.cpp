/*
 * Exposes short-lived engine records to script as objects with read-only getters. Each record kind
 * has one static template; BindScript builds it and attaches getters, and ReleaseScriptTemplate
 * drops it, so BindScript must run before any dispatch of that kind. A dispatch makes an object
 * from the template, ties it to the record's address, sends it to listeners, then cuts the tie.
 * Each getter looks the address up again on every read, so an object a listener kept afterwards
 * reads as undefined.
 */
#include "script/event_objects.h"

#include "core/entity.h"
#include "core/event_system.h"
#include "core/game.h"
#include "core/record_event.h"
#include "physics/contact_record.h"
#include "physics/hit_record.h"
#include "script/script_object.h"
#include "script/script_values.h"

namespace Trel {

ScriptTemplate UpdateEvent::scriptTemplate("UpdateEvent");
ScriptTemplate HitRecord::scriptTemplate("HitEvent");
ScriptTemplate ContactRecord::scriptTemplate("CollisionEvent");

namespace {
using Getter = v8::PropertyCallbackInfo<v8::Value>;

// Runs `body` on the facts the receiver is bound to; a receiver of another
// kind, or one whose dispatch is over, gives undefined.
template <class Facts, class Body>
void OnFacts(const Getter& info, ScriptTemplate& made, Body body) {
    ScriptEntry entry(info, ScriptEntry::Context::Skip);
    if (const Facts* facts = AddressOf<Facts>(info.Holder(), made.type))
        body(*facts);
}

void GetDt(v8::Local<v8::Name>, const Getter& info) {
    OnFacts<UpdateEvent>(info, UpdateEvent::scriptTemplate, [&](const UpdateEvent& record) {
        info.GetReturnValue().Set(v8::Number::New(info.GetIsolate(), record.dt));
    });
}

template <class Record> void GetOtherId(v8::Local<v8::Name>, const Getter& info) {
    using Facts = typename Record::Facts;
    OnFacts<Facts>(info, Record::scriptTemplate,
                   [&](const Facts& facts) { info.GetReturnValue().Set(facts.otherId); });
}

// Undefined once the other entity is gone.
template <class Record> void GetOtherEntity(v8::Local<v8::Name>, const Getter& info) {
    using Facts = typename Record::Facts;
    OnFacts<Facts>(info, Record::scriptTemplate, [&](const Facts& facts) {
        if (Entity* other = game->FindEntityByID(facts.otherId).Get())
            ReturnObject(info, other->ScriptObject());
    });
}

// One getter for both kinds: the member pointer picks the field, so GetKind<&Hit::otherKind>
// returns hit.otherKind.
template <int32_t Hit::*kind> void GetKind(v8::Local<v8::Name>, const Getter& info) {
    OnFacts<Hit>(info, HitRecord::scriptTemplate,
                 [&](const Hit& hit) { info.GetReturnValue().Set(hit.*kind); });
}

// A new plain object at every read: changing it changes nothing.
void GetCollisionNormal(v8::Local<v8::Name>, const Getter& info) {
    OnFacts<Contact>(info, ContactRecord::scriptTemplate, [&](const Contact& contact) {
        v8::Local<v8::Object> normal;
        const v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
        // If building the point fails, nothing is set and the getter returns undefined.
        if (ScriptPoint(context, contact.normal).ToLocal(&normal))
            info.GetReturnValue().Set(normal);
    });
}
} // namespace

void UpdateEvent::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    // Getters go on the template, so every object made from it later has them.
    const v8::Local<v8::ObjectTemplate> made = scriptTemplate.Build(isolate);
    AddGetters(made, {{"dt", GetDt}});
}

void UpdateEvent::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

void HitRecord::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> made = scriptTemplate.Build(isolate);
    // The facts behind a hit are read as Hit, so both kind getters expect the address bound under
    // this template to point at one.
    AddGetters(made, {
                         {"otherID", GetOtherId<HitRecord>},
                         {"otherEntity", GetOtherEntity<HitRecord>},
                         {"myType", GetKind<&Hit::myKind>},
                         {"otherType", GetKind<&Hit::otherKind>},
                     });
}

void HitRecord::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

void ContactRecord::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> made = scriptTemplate.Build(isolate);
    AddGetters(made, {
                         {"otherID", GetOtherId<ContactRecord>},
                         {"otherEntity", GetOtherEntity<ContactRecord>},
                         {"collisionNormal", GetCollisionNormal},
                     });
}

void ContactRecord::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

// The record lives on this function's stack and is gone when it returns.
void DispatchUpdateEvent(EventSystem& events, const std::string& eventName, float dt) {
    v8::Isolate* isolate = scriptIsolate;
    ScriptEntry entry(isolate);
    UpdateEvent record(dt);
    v8::Local<v8::Value> data = v8::Undefined(isolate);
    const v8::Local<v8::Object> object = record.GetInstance(UpdateEvent::scriptTemplate);
    // Without an object, listeners still run and receive undefined as their data.
    if (!object.IsEmpty()) {
        BindAddress(object, UpdateEvent::scriptTemplate.type, &record);
        data = object;
    }
    events.Dispatch(data, eventName);
    // Detaching here, after every listener has run, keeps an object a script stored from reaching
    // the stack record once it is gone.
    record.DetachScriptObject();
}

void DispatchRecordEvent(EventSystem& events, const std::string& eventName, Scriptable& record,
                         ScriptTemplate& made, const void* facts) {
    v8::Isolate* isolate = scriptIsolate;
    // No listener, no object: most contacts are never listened to.
    if (!isolate || !events.HasList(eventName))
        return;
    ScriptEntry entry(isolate);
    const v8::Local<v8::Object> object = record.GetInstance(made);
    // Unlike an update event, a record with no object is not dispatched at all.
    if (object.IsEmpty())
        return;
    // The getters only read through a const pointer; the cast only fits the binding's untyped
    // slot.
    BindAddress(object, made.type, const_cast<void*>(facts));
    events.Dispatch(object, eventName);
    // The facts may not outlive this call, so an object kept by a listener reads as undefined
    // afterwards.
    UnbindAddress(object);
}

} // namespace Trel
