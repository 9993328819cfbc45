/*
 * Builds RigidBody's script template, whose methods read and change the body's ground flag,
 * collision group, impulse and force accumulators, and velocities. Each method finds the body
 * through ComponentIn, so a receiver of another type or a removed body makes the call do nothing.
 * Methods with arguments convert them through ScriptCall before asking for the receiver, since a
 * conversion can run script that removes the body. After the methods, BindScript adds the
 * registered properties as accessors.
 */
#include "core/console_log.h"
#include "physics/rigid_body.h"
#include "physics/vector_math.h"
#include "script/property_accessors.h"
#include "script/script_object.h"
#include "script/script_values.h"

namespace Trel {

ScriptTemplate RigidBody::scriptTemplate("RigidBody");

namespace {

using Call = v8::FunctionCallbackInfo<v8::Value>;
using BodyCall = ScriptCall<ComponentIn<RigidBody>>;

// The two arguments as a vector; nothing, with a warning, when either is not
// a finite number (a missing one included), so that a script's NaN never
// reaches the body.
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
    OnReceiver<ComponentIn<RigidBody>>(
        info, [&](RigidBody& body) { info.GetReturnValue().Set(body.body.onGround); });
}

// "ApplyLinearImpulse" and "ApplyLinearForce": adds to the impulse or the
// force.
template <Vector2 Body::*accumulator, const char* method> void Apply(const Call& info) {
    // The call is opened before the arguments are converted. Receiver() looks the body up again
    // afterwards.
    const BodyCall call(info);
    Vector2 added;
    if (!FiniteArguments(info, method, &added))
        return;
    if (RigidBody* body = call.Receiver())
        body->body.*accumulator += added;
}
// Namespace-scope arrays can serve as template arguments. Each array is both the script name and
// the warning's method, as in "RigidBody.ApplyLinearForce".
constexpr char applyLinearImpulse[] = "ApplyLinearImpulse";
constexpr char applyLinearForce[] = "ApplyLinearForce";

void SetGroup(const Call& info) {
    const BodyCall call(info);
    const int32_t group = ToInt32(info.GetIsolate(), info[0]);
    if (RigidBody* body = call.Receiver())
        body->body.collisionGroup = group;
}

void GetGroup(const Call& info) {
    OnReceiver<ComponentIn<RigidBody>>(
        info, [&](RigidBody& body) { info.GetReturnValue().Set(body.body.collisionGroup); });
}

// Zeroes motion and any pending impulse or force. Nothing else on the body is touched.
void Clear(const Call& info) {
    OnReceiver<ComponentIn<RigidBody>>(info, [](RigidBody& body) {
        body.body.velocity = {};
        body.body.angularVelocity = 0.0f;
        body.body.impulse = {};
        body.body.force = {};
    });
}

} // namespace calls
} // namespace

void RigidBody::BindScript(v8::Isolate* isolate) {
    // Building templates needs no context, so the entry skips entering one.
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
    // Adds accessors for RigidBody's registered properties by its registered name.
    BindProperties(made, scriptTemplate.type);
}

void RigidBody::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

} // namespace Trel
