#pragma once

#include "core/color.h"
#include "core/system_component.h"
#include "core/vector2.h"

#include <cstdint>
#include <string>

namespace Trel {

struct Image;
struct RenderBuffer;

// Draws its entity's image: once a frame it selects the image its "image"
// property names, places it between the last two physics states, and queues
// one draw record unless it is off camera, hidden or transparent.
class Sprite final : public SystemComponent<Sprite> {
  public:
    // Glow intensities above this are lowered to it when drawn.
    static constexpr float maximumBrightness = 5.0f;
    // Colours with an alpha below this are not drawn.
    static constexpr float minimumAlpha = 0.0001f;

    // Registers "Sprite" with its properties; sprites are drawn in paused
    // spaces too.
    static void RegisterType();

    void Initialize() override;
    void Shutdown() override;
    void NeighboursChanged() override { neighboursKnown = false; }
    void Update(float dt) override;
    // Updates every alive sprite whose entity exists, in pool order, as
    // Update would one by one.
    static void UpdateAll(float dt);

    // Selects the image of that name from the game's image map; a name the
    // map lacks is reported and leaves the selection as it was.
    void SetImage(const std::string& name);

    // The image of that name in the game's image map; null, reported as a
    // failed selection, when the map lacks it.
    static const Image* FindImage(const std::string& name);

    // Where `drawn` is drawn for an entity at `position` with `scale`: the
    // centre and the signed size in world units.
    static void Footprint(const Image& drawn, Vector2 position, Vector2 scale, Vector2* centre,
                          Vector2* size);
    // Whether a footprint may show through the camera in the game's window;
    // true while the window has no height to measure the view by.
    static bool MayShow(const Camera& camera, Vector2 centre, Vector2 size);
    // Whether the entity's sprite may show in the space's live camera; true
    // for whatever cannot be measured.
    static bool IsOnScreen(const Space& space, const Entity& entity);

    ScriptTemplate* ObjectTemplate() override { return &scriptTemplate; }
    // The run's sprite template: built on the first frame, released when the
    // pool is cleared.
    static ScriptTemplate scriptTemplate;
    static void BindScript(v8::Isolate* isolate);
    static void ReleaseScriptTemplate();

    // What a frame reads of every sprite comes first, packed onto as few
    // cache lines as it takes; the name of the selected image, read only
    // after a write, comes last.
    // Set whenever the property table reaches "image", as every script and
    // data write does: only then may it differ from the selection.
    bool imageReached = true;
    bool visible = true;
    bool flipX = false;
    bool flipY = false;
    float depth = 0.0f;
    float uvLeft = 0.0f;
    float uvTop = 0.0f;
    float uvRight = 1.0f;
    float uvBottom = 1.0f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool tweening = true;
    bool glowEnabled = false;
    // What the owner was at the first update after Initialize.
    bool hasRigidBody = false;
    bool ownerChecked = false;
    // Whether bloom and blur below are the owner's effects.
    bool neighboursKnown = false;
    Color glowColor{1.0f, 1.0f, 1.0f, 1.0f};
    float brightness = 0.0f;
    bool isParallax = false;
    const Image* imageRecord = nullptr;
    // The owner's space and transform, which stay where they are for the
    // owner's life: a frame reaches them without reading the entity.
    const Space* ownerSpace = nullptr;
    Transform* ownerTransform = nullptr;
    // The owner's bloom and blur effects, found by name again only once its
    // components changed.
    Handlet<Component> bloom;
    Handlet<Component> blur;
    std::string image;
    // The name of the image last selected: the key it was found under.
    std::string currentImage;

  private:
    struct Pass;
    // For a sprite whose owner exists.
    void Draw(Pass& pass);
    void Queue(RenderBuffer& buffer, Vector2 centre, Vector2 size, float rotation);
};

} // namespace Trel
