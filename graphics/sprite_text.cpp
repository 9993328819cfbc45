/*
 * Queues a text draw each update, at the owning entity's translation and on its space's camera.
 * The colour is packed one byte per channel, red lowest.
 */
#include "graphics/sprite_text.h"

#include "core/entity.h"
#include "core/game.h"
#include "core/space.h"
#include "graphics/render_buffer.h"

namespace Trel {

namespace {
// One channel as a byte, truncated; a channel outside 0 to 1 (or not a
// number) is held to the nearest end.
uint32_t ChannelByte(float channel) {
    // Written as a negated test so that a NaN channel, which compares false, also gives 0.
    if (!(channel > 0.0f))
        return 0;
    if (channel >= 1.0f)
        return 255;
    // Truncates rather than rounds, e.g. 0.5 gives 127.5 and so 127.
    return static_cast<uint32_t>(channel * 255.0f);
}
} // namespace

void SpriteText::RegisterType() {
    Register("SpriteText",
             {
                 {"text", PropertyInfo(FieldOf<&SpriteText::text>(), "")},
                 {"font", PropertyInfo(FieldOf<&SpriteText::font>(), "Courier New")},
                 {"size", PropertyInfo(FieldOf<&SpriteText::size>(), 12.0f)},
                 {"color", PropertyInfo(FieldOf<&SpriteText::color>())},
             },
             true);
}

void SpriteText::Shutdown() {
    ReleaseScriptObject();
}

void SpriteText::Update(float) {
    const Entity* entity = owner.Get();
    // Without an entity or space, nothing is queued and packedColor keeps its last value.
    if (!entity || !entity->space)
        return;
    // Opaque red (1, 0, 0, 1) packs to 0xFF0000FF.
    packedColor = ChannelByte(color.r) | ChannelByte(color.g) << 8 | ChannelByte(color.b) << 16 |
                  ChannelByte(color.a) << 24;
    TextDrawRequest request;
    request.text = text;
    request.font = font;
    request.size = size;
    request.color = packedColor;
    request.x = entity->transform.translation.x;
    request.y = entity->transform.translation.y;
    request.cameraIndex = entity->space->index;
    // World coordinates, so the camera chosen above applies.
    request.screenSpace = false;
    game->WriteBuffer().texts.push_back(std::move(request));
}

} // namespace Trel
