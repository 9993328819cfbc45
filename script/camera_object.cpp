#include "core/camera.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "script/script_values.h"
#include "script/transform_object.h"

namespace Trel {

ScriptTemplate Camera::scriptTemplate("Camera");

namespace {

// A space's camera transform, reached through the space's address and
// serial: a view kept by a script reads as gone once the space is, even when
// a later space takes its place in memory.
Space* LiveSpace(const ViewTarget& target) {
    if (!game)
        return nullptr;
    for (Space& space : game->spaces) {
        if (&space == target.owner && space.serial == target.generation)
            return &space;
    }
    return nullptr;
}
Transform* CameraTransform(const ViewTarget& target) {
    Space* space = LiveSpace(target);
    return space ? &space->camera.transform : nullptr;
}
Vector2* CameraTransformPart(const ViewTarget& target) {
    Transform* transform = CameraTransform(target);
    if (!transform)
        return nullptr;
    return target.key == 0 ? &transform->translation : &transform->scale;
}
const TransformSource cameraTransform{{&CameraTransform}, {&CameraTransformPart}};

Camera* CameraIn(v8::Local<v8::Value> value) {
    return AddressOf<Camera>(value, Camera::scriptTemplate.type);
}

// The argument as a single float; 0 when it is missing.
float Argument(const v8::FunctionCallbackInfo<v8::Value>& info, int index) {
    return ToFloat(info.GetIsolate(), info[index]);
}

// The callbacks, named as scripts call them. Each converts its arguments
// before it looks for the camera: a conversion may run script that destroys
// the camera's space.
namespace calls {

void GetTransform(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    const ScriptCall<CameraIn> call(info);
    const Camera* camera = call.Receiver();
    if (!camera)
        return;
    // Only a space's live camera hands out objects.
    for (Space& space : game->spaces) {
        if (&space.camera == camera)
            ReturnObject(info, TransformObject(space.cameraTransformObject, cameraTransform,
                                               {&space, space.serial, 0}));
    }
}

void GetSize(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    OnReceiver<CameraIn>(info, [&](const Camera& camera) {
        info.GetReturnValue().Set(static_cast<double>(camera.size));
    });
}

void SetSize(v8::Local<v8::Name>, v8::Local<v8::Value> assigned,
             const v8::PropertyCallbackInfo<void>& info) {
    const ScriptCall<CameraIn> call(info);
    const float size = ToFloat(info.GetIsolate(), assigned);
    if (Camera* camera = call.Receiver())
        camera->SetSize(size);
}

void Zoom(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<CameraIn> call(info);
    const float amount = Argument(info, 0);
    const float seconds = Argument(info, 1);
    if (Camera* camera = call.Receiver())
        camera->Zoom(amount, seconds);
}

void StopZooming(const v8::FunctionCallbackInfo<v8::Value>& info) {
    OnReceiver<CameraIn>(info, [](Camera& camera) { camera.StopZooming(); });
}

void Pan(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    const ScriptCall<CameraIn> call(info);
    float x = 0.0f;
    float y = 0.0f;
    if (info[0]->IsObject()) {
        const v8::Local<v8::Object> point = info[0].As<v8::Object>();
        const v8::Local<v8::Context> context = call.Entered();
        v8::Local<v8::Value> read;
        if (!point->Get(context, ScriptString(isolate, "y")).ToLocal(&read))
            return;
        y = ToFloat(isolate, read);
        if (!point->Get(context, ScriptString(isolate, "x")).ToLocal(&read))
            return;
        x = ToFloat(isolate, read);
    }
    const float seconds = Argument(info, 1);
    if (Camera* camera = call.Receiver())
        camera->Pan(x, y, seconds);
}

void StopPanning(const v8::FunctionCallbackInfo<v8::Value>& info) {
    OnReceiver<CameraIn>(info, [](Camera& camera) { camera.StopPanning(); });
}

void Follow(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<CameraIn> call(info);
    const Handlet<Entity> target = CellOf<Entity>(info[0], Entity::scriptTemplate.type);
    // Anything but a living entity's object leaves the camera as it was.
    if (!target)
        return;
    if (Camera* camera = call.Receiver())
        camera->followTarget = target;
}

void StopFollowing(const v8::FunctionCallbackInfo<v8::Value>& info) {
    OnReceiver<CameraIn>(info, [](Camera& camera) { camera.followTarget = {}; });
}

void Shake(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<CameraIn> call(info);
    const float displacement = Argument(info, 0);
    const float duration = Argument(info, 1);
    const float sizeAmplitude = Argument(info, 2);
    const float rotationAmplitude =
        info.Length() < 4 ? Camera::defaultRotationIntensity : Argument(info, 3);
    if (Camera* camera = call.Receiver())
        camera->Shake(displacement, duration, sizeAmplitude, rotationAmplitude);
}

void SetOffset(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const ScriptCall<CameraIn> call(info);
    const Vector2 offset{Argument(info, 0), Argument(info, 1)};
    // A third coordinate is converted, as scripts may rely on its conversion
    // running, and has nowhere to go.
    static_cast<void>(Argument(info, 2));
    if (Camera* camera = call.Receiver())
        camera->offset = offset;
}

} // namespace calls
} // namespace

void Camera::BindScript(v8::Isolate* isolate) {
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> made = scriptTemplate.Build(isolate);
    AddGetters(made, {{"transform", calls::GetTransform}});
    AddMethods(made, {
                         {"Zoom", calls::Zoom},
                         {"StopZooming", calls::StopZooming},
                         {"Pan", calls::Pan},
                         {"StopPanning", calls::StopPanning},
                         {"Follow", calls::Follow},
                         {"StopFollowing", calls::StopFollowing},
                         {"Shake", calls::Shake},
                         {"SetOffset", calls::SetOffset},
                     });
    made->SetAccessor(ScriptString(isolate, "size"), calls::GetSize, calls::SetSize);
}

void Camera::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

} // namespace Trel
