#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace Trel {

// Action name to predicate over the polled input state.
using ActionMap = std::unordered_map<std::string, std::function<bool()>>;

// The named action's answer; a name the table lacks answers false.
inline bool CheckAction(const ActionMap& actions, const std::string& name) {
    const auto found = actions.find(name);
    return found != actions.end() && found->second && found->second();
}

} // namespace Trel
