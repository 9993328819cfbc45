/*
 * Fills an archetype's component and property maps while the archetype is read. A repeated or
 * misplaced entry is reported on the console under archetypeErrorTitle rather than overwriting
 * what is there. SetProperty later writes a stored value into a live component.
 */
#include "core/archetype.h"

#include "core/component.h"
#include "core/console_log.h"

namespace Trel {

namespace {
// Every message starts with this prefix, so callers only append what they tried to add and why it
// failed.
std::string WhileLoading(const std::string& archetypeName) {
    return "While loading archetype \"" + archetypeName + "\", attempted to add ";
}
} // namespace

void Archetype::AddComponent(const std::string& componentName) {
    if (components.try_emplace(componentName).second)
        return;
    ConsoleError(archetypeErrorTitle, WhileLoading(name) + "component \"" + componentName +
                                          "\", but that component already exists in the "
                                          "archetype.");
}

void Archetype::AddProperty(const std::string& componentName, const std::string& propertyName,
                            const PropertyValue& value) {
    // The message ends with the component name still unquoted, and each failure branch closes the
    // quote.
    const std::string attempted =
        WhileLoading(name) + "property \"" + propertyName + "\" to component \"" + componentName;
    const auto component = components.find(componentName);
    if (component == components.end()) {
        ConsoleError(archetypeErrorTitle,
                     attempted + "\", but that component does not exist in the archetype (how "
                                 "did this happen?!).");
        return;
    }
    // try_emplace copies the value only when the name is absent, so its second member tells a
    // duplicate.
    if (!component->second.try_emplace(propertyName, value).second)
        ConsoleError(archetypeErrorTitle, attempted + "\", but that component already has that "
                                                      "property defined in this archetype.");
}

// The value's own name and kind pick the property and setter, not the map key it was stored under.
void SetProperty(Component& component, const PropertyValue& value) {
    component.SetByKind(value.name, value.kind, value);
}

} // namespace Trel
