#pragma once

#include "core/system_component.h"
#include "core/vector2.h"
#include "graphics/sprite_look.h"

#include <cstdint>
#include <string>
#include <vector>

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
    void NeighboursChanged() override { Look().neighboursKnown = false; }
    // Gives the sprite a new look in its pool slot, then its defaults.
    void InitializeProperties() override;
    void Update(float dt) override;
    // Updates every alive sprite, in pool order, as Update would one by one.
    static void UpdateAll(float dt);

    // What a frame reads of the sprite, its properties among them.
    SpriteLook& Look() { return looks[static_cast<size_t>(poolIndex)]; }
    const SpriteLook& Look() const { return looks[static_cast<size_t>(poolIndex)]; }

    // Selects the image of that name from the game's image map; a name the
    // map lacks is reported and leaves the selection as it was.
    // Takes the name by value: the sprite's own "image", passed in, changes
    // when the selection fails.
    void SetImage(std::string name);
    // SetImage without the report: false for a name the map lacks, for a
    // caller that reports it in words of its own.
    bool ShowImage(const std::string& name);

    // The image of that name in the game's image map; null when it lacks it.
    static const Image* FindImage(const std::string& name);
    // The console error of a failed selection: its title and the image's
    // name, then the component and its entity that named it.
    static void ReportMissingImage(const std::string& name, const Component& by);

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

    // The owner's bloom and blur effects, found by name again only once its
    // components changed.
    Handlet<Component> bloom;
    Handlet<Component> blur;
    std::string image;
    // The name of the image last selected: the key it was found under.
    std::string currentImage;

  private:
    struct Pass;
    // Reads nothing of the sprite but its look until something changed.
    void Draw(SpriteLook& look, Pass& pass);
    void CheckOwner(SpriteLook& look);
    void Queue(SpriteLook& look, RenderBuffer& buffer, Vector2 centre, Vector2 size,
               float rotation);

    // One per pool slot, in pool order; a slot's look is made anew with its
    // next sprite.
    static inline std::vector<SpriteLook> looks;
};

} // namespace Trel
