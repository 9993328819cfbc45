#include "input/input.h"

namespace Trel {

ActionMap Input::systemActions;
ActionMap Input::gameActions;
bool Input::autoplay = false;

void Input::Initialize() {}

} // namespace Trel
