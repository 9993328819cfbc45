#include "core/console_log.h"
#include "physics/rigid_body.h"
#include "physics/vector_math.h"
#include "script/script_values.h"

#include <cmath>

namespace Trel {

ScriptTemplate RigidBody::scriptTemplate("RigidBody");

namespace {

using Call = v8::FunctionCallbackInfo<v8::Value>;

// The receiver's body; null when it is gone or the receiver is no body.
RigidBody* BodyOf(const Call& info) {
    return static_cast<RigidBody*>(
        CellOf<Component>(info.Holder(), RigidBody::scriptTemplate.type).Get());
}

// The two arguments as a vector; nothing, with a warning, when either is not
// a finite number, so that a script's NaN never reaches the body.
bool FiniteArguments(const Call& info, const char* method, Vector2* value) {
    *value = {ToFloat(info.GetIsolate(), info[0]), ToFloat(info.GetIsolate(), info[1])};
    if (IsFinite(*value))
        return true;
    ConsoleWarning(std::string("RigidBody.") + method,
                   "The arguments are not finite numbers; the call is ignored.");
    return false;
}

namespace calls {

void IsOnGround(const Call& info) {
    ScriptEntry entry(info.GetIsolate());
    if (const RigidBody* body = BodyOf(info))
        info.GetReturnValue().Set(body->body.onGround);
}

// "ApplyLinearImpulse" and "ApplyLinearForce": adds to the impulse or the
// force.
template <Vector2 Body::*accumulator, const char* method> void Apply(const Call& info) {
    ScriptEntry entry(info.GetIsolate());
    Vector2 added;
    if (!FiniteArguments(info, method, &added))
        return;
    if (RigidBody* body = BodyOf(info))
        body->body.*accumulator += added;
}
constexpr char applyLinearImpulse[] = "ApplyLinearImpulse";
constexpr char applyLinearForce[] = "ApplyLinearForce";

void SetGroup(const Call& info) {
    ScriptEntry entry(info.GetIsolate());
    const int32_t group = ToInt32(info.GetIsolate(), info[0]);
    if (RigidBody* body = BodyOf(info))
        body->body.collisionGroup = group;
}

void GetGroup(const Call& info) {
    ScriptEntry entry(info.GetIsolate());
    if (const RigidBody* body = BodyOf(info))
        info.GetReturnValue().Set(body->body.collisionGroup);
}

void Clear(const Call& info) {
    ScriptEntry entry(info.GetIsolate());
    if (RigidBody* body = BodyOf(info)) {
        body->body.velocity = {};
        body->body.angularVelocity = 0.0f;
        body->body.impulse = {};
        body->body.force = {};
    }
}

} // namespace calls
} // namespace

void RigidBody::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> made = scriptTemplate.Build(isolate);
    AddMethods(
        made,
        {
            {"IsOnGround", calls::IsOnGround},
            {calls::applyLinearImpulse, calls::Apply<&Body::impulse, calls::applyLinearImpulse>},
            {calls::applyLinearForce, calls::Apply<&Body::force, calls::applyLinearForce>},
            {"SetGroup", calls::SetGroup},
            {"GetGroup", calls::GetGroup},
            {"Clear", calls::Clear},
        });
    BindProperties(made, scriptTemplate.type);
}

void RigidBody::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

} // namespace Trel
