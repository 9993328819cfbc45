#pragma once

#include "core/color.h"
#include "core/graphics_handle.h"
#include "core/vector2.h"

#include <cstdint>
#include <vector>

namespace Trel {

class GraphicsManager;
class Transform;
struct RenderBuffer;

// One queued debug figure: the unit figure placed, scaled and turned, in a
// colour, seen through the camera of the space at cameraIndex.
struct DebugInstance {
    Vector2 position;
    Vector2 scale{1.0f, 1.0f};
    float rotation = 0.0f;
    Color colour;
    int32_t cameraIndex = 0;
};

// The debug shaders' per-instance record (vertex slot 1).
struct DebugGpuInstance {
    Color colour;
    Vector2 translation;
    Vector2 scale;
    float theta;
    uint32_t cameraIndex;
};
static_assert(sizeof(DebugGpuInstance) == 40, "the debug shaders read 40-byte instances");

// Reports, once per figure, a game without the debug image; the record is
// made the same either way.
DebugGpuInstance MakeDebugGpuInstance(const DebugInstance& shape);

// Outlines for engine code: the calls queue figures into the render buffer
// being written, and the frame draws them last, only while the editor
// cursor is active. Every figure is a line strip through the unit quad's
// corners: a unit line, a unit box or an arrow head.
class DebugDraw {
  public:
    // The segment from (x0, y0) to (x1, y1).
    void DrawLine(int32_t cameraIndex, float x0, float y0, float x1, float y1, Color colour);
    // A diamond a tenth of a unit across its sides.
    void DrawPoint(int32_t cameraIndex, float x, float y, Color colour);
    // The unit square under the transform: where a sprite of scale 1 lies.
    void DrawSprite(const Transform& transform, int32_t cameraIndex, Color colour);
    void DrawBox(float rotation, int32_t cameraIndex, float x, float y, float width, float height,
                 Color colour);
    // An arrow one unit long from (x, y) along (dx, dy), whatever its length.
    void DrawArrow(int32_t cameraIndex, float x, float y, float dx, float dy, Color colour);

    // The frame's debug pass: the pipeline for line figures, the buffer's
    // figures made into instance buffers, then drawn and released.
    void BeginPass(GraphicsManager& graphics);
    void BuildBuffers(GraphicsManager& graphics, const RenderBuffer& buffer);
    void Render(GraphicsManager& graphics);

    // The frame being drawn: its instance buffers and their records; empty
    // between frames.
    GraphicsHandle lineBuffer;
    GraphicsHandle boxBuffer;
    GraphicsHandle headBuffer;
    std::vector<DebugGpuInstance> lines;
    std::vector<DebugGpuInstance> boxes;
    std::vector<DebugGpuInstance> heads;
};

} // namespace Trel
