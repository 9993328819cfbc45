#include "graphics/debug_draw.h"

#include "core/angle.h"
#include "core/console_log.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "core/image.h"
#include "core/transform.h"
#include "graphics/graphics_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Trel {

namespace {

constexpr uint32_t instanceStride = sizeof(DebugGpuInstance);
constexpr float quarterTurn = 0.7853982f;
constexpr float halfTurn = 3.1415927f;
const char* const debugImage = "_DebugSprite_full";

void Queue(std::vector<DebugInstance>& list, int32_t cameraIndex, Vector2 position, Vector2 scale,
           float rotation, Color colour) {
    list.push_back({position, scale, rotation, colour, cameraIndex});
}

// One figure kind of the frame: its records, its instance buffer and the
// index strip it is drawn with.
struct Figure {
    std::vector<DebugGpuInstance>& instances;
    GraphicsHandle& buffer;
    size_t indices;
    uint32_t indexCount;
};

} // namespace

DebugGpuInstance MakeDebugGpuInstance(const DebugInstance& shape) {
    if (!game->resources->images.contains(debugImage))
        ConsolePrintLine("Can't Find Debug Image", ConsoleColor::grey, ConsoleColor::black);
    return {shape.colour, shape.position, shape.scale, shape.rotation,
            static_cast<uint32_t>(shape.cameraIndex)};
}

void DebugDraw::DrawLine(int32_t cameraIndex, float x0, float y0, float x1, float y1,
                         Color colour) {
    const Vector2 middle{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
    const float length = std::sqrt((x0 - x1) * (x0 - x1) + (y0 - y1) * (y0 - y1));
    float rotation = 0.0f;
    if (length > 0.0f) {
        // Rounding can put the rise a hair past the half length; unclamped,
        // the arcsine of a vertical line would be no number at all.
        const double sine =
            std::clamp(static_cast<double>(y1 - middle.y) / (length * 0.5f), -1.0, 1.0);
        const float angle = static_cast<float>(std::asin(sine));
        // The arcsine only tells the angle of a segment running right (or
        // straight up); one running left takes it mirrored.
        const bool forward = x1 > x0 || (x0 == x1 && y1 > y0);
        rotation = WrapAngleOnce(forward ? angle : -angle);
    }
    Queue(game->WriteBuffer().debugLines, cameraIndex, middle, {length, length}, rotation, colour);
}

void DebugDraw::DrawPoint(int32_t cameraIndex, float x, float y, Color colour) {
    Queue(game->WriteBuffer().debugBoxes, cameraIndex, {x, y}, {0.1f, 0.1f}, 0.78539824f, colour);
}

void DebugDraw::DrawSprite(const Transform& transform, int32_t cameraIndex, Color colour) {
    Queue(game->WriteBuffer().debugBoxes, cameraIndex, transform.translation, transform.scale,
          transform.rotation, colour);
}

void DebugDraw::DrawBox(float rotation, int32_t cameraIndex, float x, float y, float width,
                        float height, Color colour) {
    Queue(game->WriteBuffer().debugBoxes, cameraIndex, {x, y}, {width, height},
          WrapAngleOnce(rotation), colour);
}

void DebugDraw::DrawArrow(int32_t cameraIndex, float x, float y, float dx, float dy, Color colour) {
    // An arrow without a direction points along rotation 0. A vertical one
    // takes its angle from dy alone: dy / -0 would turn a downward arrow up.
    float quotient = 0.0f;
    if (dx != 0.0f)
        quotient = dy / dx;
    else if (dy != 0.0f)
        quotient = std::copysign(std::numeric_limits<float>::infinity(), dy);
    const float theta = WrapAngleOnce(static_cast<float>(std::atan(static_cast<double>(quotient))));
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    // The arctangent gives the angle of the opposite direction for an arrow
    // running left: its pieces go the other way from (x, y).
    const bool backward = dx < 0.0f;
    const float sign = backward ? -1.0f : 1.0f;
    RenderBuffer& buffer = game->WriteBuffer();
    Queue(buffer.debugLines, cameraIndex, {x + sign * 0.5f * c, y + sign * 0.5f * s}, {1.0f, 1.0f},
          theta, colour);
    const float head = backward ? halfTurn - (quarterTurn - theta) : theta - quarterTurn;
    Queue(buffer.debugArrowHeads, cameraIndex, {x + sign * c, y + sign * s}, {0.2f, 0.2f},
          WrapAngleOnce(head), colour);
}

void DebugDraw::BeginPass(GraphicsManager& graphics) {
    GraphicsDevice& device = *graphics.device;
    // The figures' index lists hold each segment as its own pair, so lines
    // draw them exactly, without a strip's joining segments drawn twice.
    device.SetTopology(platform::Topology::lineList);
    device.SetBackBufferTarget();
    device.SetVertexShader(graphics.debugHandles[DebugHandle::vertexShader]);
    device.SetPixelShader(graphics.debugHandles[DebugHandle::pixelShader]);
}

void DebugDraw::BuildBuffers(GraphicsManager& graphics, const RenderBuffer& buffer) {
    const auto build = [&](const std::vector<DebugInstance>& queued,
                           std::vector<DebugGpuInstance>& made, GraphicsHandle& handle) {
        for (const DebugInstance& shape : queued)
            made.push_back(MakeDebugGpuInstance(shape));
        if (!made.empty())
            graphics.device->CreateInstanceBuffer(
                handle, made.data(), static_cast<uint32_t>(made.size() * instanceStride));
    };
    build(buffer.debugLines, lines, lineBuffer);
    build(buffer.debugBoxes, boxes, boxBuffer);
    build(buffer.debugArrowHeads, heads, headBuffer);
}

void DebugDraw::Render(GraphicsManager& graphics) {
    GraphicsDevice& device = *graphics.device;
    const Figure figures[] = {
        {boxes, boxBuffer, DebugHandle::boxIndices, 8},
        {lines, lineBuffer, DebugHandle::lineIndices, 2},
        {heads, headBuffer, DebugHandle::arrowHeadIndices, 6},
    };
    // The debug shader reads no texture; the debug image is bound as the
    // figures' texture only when the game has it.
    const auto image = game->resources->images.find(debugImage);
    for (const Figure& figure : figures) {
        if (figure.instances.empty())
            continue;
        // A buffer that could not be made draws nothing.
        if (figure.buffer != GraphicsHandle{}) {
            device.SetVertexBuffer(figure.buffer, instanceStride, 1);
            device.SetIndexBuffer(graphics.debugHandles[figure.indices]);
            if (image != game->resources->images.end() && image->second.texture != GraphicsHandle{})
                device.SetTexture(0, image->second.texture);
            device.DrawIndexedInstanced(figure.indexCount,
                                        static_cast<uint32_t>(figure.instances.size()), 0, 0, 0);
        }
        figure.instances.clear();
    }
    // A handle that names nothing is left alone by the release.
    for (GraphicsHandle* buffer : {&lineBuffer, &boxBuffer, &headBuffer})
        device.Release(*buffer);
    // The next frame's sprites and composites draw the quad by its indices.
    device.SetIndexBuffer(graphics.handles[RendererHandle::quadIndexBuffer]);
}

} // namespace Trel
