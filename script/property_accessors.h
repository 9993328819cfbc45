#pragma once

#include "core/system_component.h"
#include "script/script_object.h"

#include <string>

namespace Trel {

// Adds to `made` one accessor per registered property of the component type
// `typeName`, under the property's name, reading and writing the field of the
// receiver's component in place. `type` is the ScriptType of the template's
// instances, whose field 0 holds the component's handle cell. Point-list
// properties (and kind None) get no accessor.
void BindComponentProperties(v8::Local<v8::ObjectTemplate> made, const ScriptType& type,
                             const std::string& typeName);

template <class T>
void SystemComponent<T>::BindProperties(v8::Local<v8::ObjectTemplate> made,
                                        const ScriptType& type) {
    BindComponentProperties(made, type, registeredName);
}

} // namespace Trel
