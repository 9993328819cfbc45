/*
 * Exposes an animator component to scripts as an object with methods to set, queue and clear named
 * animations and to test a flag, plus read-only getters for the done state, the queue length, the
 * frame index and the current frame's points and flags. Each callback opens a ScriptEntry,
 * converts its arguments and only then finds the animator through the object's cell. When the
 * component is gone, nothing is set and the call reads as undefined. BindScript builds the shared
 * template on an isolate, and ReleaseScriptTemplate lets it go. The array getters copy frame data
 * into fresh arrays rather than exposing the animation's own vectors.
 */
#include "core/animation.h"
#include "graphics/animator.h"
#include "script/property_accessors.h"
#include "script/script_object.h"
#include "script/script_values.h"

#include <algorithm>
#include <vector>

namespace Trel {

// One template serves every animator object; its type tag is what AnimatorIn checks a value
// against.
ScriptTemplate Animator::scriptTemplate("Animator");

namespace {

using Method = v8::FunctionCallbackInfo<v8::Value>;
using Getter = v8::PropertyCallbackInfo<v8::Value>;

// The animator an animator object stands for; null when the value is not one
// or its component is gone.
Animator* AnimatorIn(v8::Local<v8::Value> value) {
    // Get on the cell handle gives null once the cell no longer holds a live component, so every
    // caller checks before use.
    return static_cast<Animator*>(CellOf<Component>(value, Animator::scriptTemplate.type).Get());
}

// The callbacks, named as scripts call them. Each converts its argument
// before it finds the animator, since a conversion can run script that
// removes it.
namespace calls {

// Clear runs before Queue, so the name is queued after whatever Clear removes rather than behind
// the earlier entries.
void Set(const Method& info) {
    ScriptEntry entry(info);
    const std::string name = ToStdString(info.GetIsolate(), info[0]);
    if (Animator* animator = AnimatorIn(info.Holder())) {
        animator->Clear();
        animator->Queue(name);
    }
}

// Unlike Set, nothing is cleared first: the name only goes to Queue.
void Queue(const Method& info) {
    ScriptEntry entry(info);
    const std::string name = ToStdString(info.GetIsolate(), info[0]);
    if (Animator* animator = AnimatorIn(info.Holder()))
        animator->Queue(name);
}

void Clear(const Method& info) {
    ScriptEntry entry(info);
    if (Animator* animator = AnimatorIn(info.Holder()))
        animator->Clear();
}

// The result is false when nothing plays (no current frame) and true only when the frame lists the
// exact string; a gone animator sets nothing, so the result is undefined.
void HasFlag(const Method& info) {
    ScriptEntry entry(info);
    const std::string flag = ToStdString(info.GetIsolate(), info[0]);
    const Animator* animator = AnimatorIn(info.Holder());
    if (!animator)
        return;
    const AnimationFrame* frame = animator->GetCurrentFrame();
    // std::find compares whole strings, so "hit" does not match "Hit" or "hitbox".
    info.GetReturnValue().Set(frame && std::find(frame->flags.begin(), frame->flags.end(), flag) !=
                                           frame->flags.end());
}

// If the animator is gone, no value is set and the property reads undefined; the same holds for
// the other getters.
void GetAnimationDone(v8::Local<v8::Name>, const Getter& info) {
    ScriptEntry entry(info);
    if (const Animator* animator = AnimatorIn(info.Holder()))
        info.GetReturnValue().Set(animator->animationDone);
}

void GetAnimationCount(v8::Local<v8::Name>, const Getter& info) {
    ScriptEntry entry(info);
    // The size is narrowed to int32_t because the return value takes a fixed-width integer for a
    // script number.
    if (const Animator* animator = AnimatorIn(info.Holder()))
        info.GetReturnValue().Set(static_cast<int32_t>(animator->queue.size()));
}

void GetFrame(v8::Local<v8::Name>, const Getter& info) {
    ScriptEntry entry(info);
    if (const Animator* animator = AnimatorIn(info.Holder()))
        info.GetReturnValue().Set(animator->frameIndex);
}

// A new array of what `make` gives for each element of the current frame's
// `list`, empty when nothing plays: a script may keep and change it without
// touching the animation. Nothing when `make` gives an empty value, its
// exception pending.
template <class Item, class Make>
void ReturnFrameArray(const Getter& info, std::vector<Item> AnimationFrame::*list, Make make) {
    v8::Isolate* isolate = info.GetIsolate();
    ScriptEntry entry(info);
    const Animator* animator = AnimatorIn(info.Holder());
    if (!animator)
        return;
    // Elements are gathered first and the array is made in one call at the end, so an early return
    // leaves no half-filled array behind.
    std::vector<v8::Local<v8::Value>> elements;
    if (const AnimationFrame* frame = animator->GetCurrentFrame()) {
        for (const Item& item : frame->*list) {
            // make is given the entered context because building a point object needs one.
            const v8::Local<v8::Value> made = make(entry.Entered(), item);
            // An empty value means make left an exception pending; returning without setting a
            // value lets it reach the script.
            if (made.IsEmpty())
                return;
            elements.push_back(made);
        }
    }
    // With no current frame the list stays empty, so scripts get [] rather than undefined.
    info.GetReturnValue().Set(v8::Array::New(isolate, elements.data(), elements.size()));
}

void GetPoints(v8::Local<v8::Name>, const Getter& info) {
    ReturnFrameArray(
        info, &AnimationFrame::points, [](v8::Local<v8::Context> context, Vector2 point) {
            v8::Local<v8::Object> made;
            // A failed point construction becomes an empty value, which stops ReturnFrameArray
            // with the exception still pending.
            return ScriptPoint(context, point).ToLocal(&made) ? v8::Local<v8::Value>(made)
                                                              : v8::Local<v8::Value>();
        });
}

void GetFlags(v8::Local<v8::Name>, const Getter& info) {
    ReturnFrameArray(info, &AnimationFrame::flags,
                     [](v8::Local<v8::Context> context, const std::string& flag) {
                         // Making a string does not fail here, so this maker never stops the
                         // array.
                         return v8::Local<v8::Value>(ScriptString(context->GetIsolate(), flag));
                     });
}

} // namespace calls
} // namespace

void Animator::BindScript(v8::Isolate* isolate) {
    // Context::Skip is used because building a template needs the isolate and, here, no entered
    // context.
    ScriptEntry entry(isolate, ScriptEntry::Context::Skip);
    const v8::Local<v8::ObjectTemplate> made = scriptTemplate.Build(isolate);
    AddMethods(made, {
                         {"Set", calls::Set},
                         {"Queue", calls::Queue},
                         {"Clear", calls::Clear},
                         {"HasFlag", calls::HasFlag},
                     });
    AddGetters(made, {
                         {"animationDone", calls::GetAnimationDone},
                         {"animationCount", calls::GetAnimationCount},
                         {"points", calls::GetPoints},
                         {"flags", calls::GetFlags},
                         {"frame", calls::GetFrame},
                     });
    // Runs last, on the template that already carries the methods and getters above.
    BindProperties(made, scriptTemplate.type);
}

// After this, BindScript must run again before animator objects can be built from the template.
void Animator::ReleaseScriptTemplate() {
    scriptTemplate.Release();
}

} // namespace Trel
