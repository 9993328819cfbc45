#pragma once

#include <functional>
#include <string>

namespace Trel::platform {

class NativeWindow;

// How a question ended: Yes, No, or a quit asked of the game while it was
// asked, which is no Yes either.
enum class Answer { yes, no, quit };

// Asks a yes-or-no question in a box of the window system, in front of the
// game's window, with No as the default; Yes when the box cannot be shown.
// A quit asked of the game while the box waits (SIGTERM, Ctrl+C, a close of
// that window) takes the box down. Called on the main thread, the one that
// made the window.
Answer AskYesNo(NativeWindow& window, const std::string& caption, const std::string& text);

// Replaces who answers AskYesNo (an empty function restores the box), so
// that tests and headless runs never wait on one; returns the previous.
using YesNoAnswerer = std::function<bool(const std::string& caption, const std::string& text)>;
YesNoAnswerer SetYesNoAnswerer(YesNoAnswerer answerer);

// A renderer without a graphics card of its own (llvmpipe and its kin).
bool IsSoftwareRenderer(const std::string& rendererName);

} // namespace Trel::platform
