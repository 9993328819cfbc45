#pragma once

#include "graphics/graphics_device.h"

#include <memory>

namespace Trel {

class Window;
struct RenderBuffer;

// The renderer. Until the device and its frame exist this draws nothing;
// tests derive from it to see what the game asks of it.
class GraphicsManager {
  public:
    virtual ~GraphicsManager() = default;
    // False when the renderer cannot start.
    virtual bool Initialize(Window& window) {
        (void)window;
        return true;
    }
    // loading: the loading screen's pass (texts only).
    virtual void Render(const RenderBuffer& buffer, bool loading) {
        (void)buffer;
        (void)loading;
    }
    virtual void SetFullscreen(bool fullscreen) { (void)fullscreen; }
    virtual void Shutdown() {}

    bool fullscreenWanted = false;
    // Made by the start; the window's size and activation reach it here.
    std::unique_ptr<GraphicsDevice> device;
};

} // namespace Trel
