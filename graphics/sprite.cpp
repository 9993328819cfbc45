#include "graphics/sprite.h"

#include "core/console_log.h"
#include "core/entity.h"
#include "core/game.h"
#include "core/game_resources.h"
#include "core/image.h"
#include "core/space.h"
#include "graphics/render_buffer.h"
#include "graphics/window.h"

#include <cmath>
#include <exception>
#include <iostream>

namespace Trel {

namespace {
// The "image" property's field. Reaching it may be for a write, which the
// next update looks at.
void* ImageField(Component& component) {
    Sprite& sprite = static_cast<Sprite&>(component);
    sprite.Look().imageReached = true;
    return &sprite.image;
}

// The field of a property kept in the sprite's look.
template <auto member> constexpr auto LookField() {
    using Value = typename detail::MemberOf<decltype(member)>::Value;
    return Field<Value>{[](Component& component) -> void* {
        return &(static_cast<Sprite&>(component).Look().*member);
    }};
}
} // namespace

void Sprite::RegisterType() {
    Register("Sprite",
             {
                 {"image", PropertyInfo(Field<std::string>{&ImageField}, "")},
                 {"color", PropertyInfo(LookField<&SpriteLook::color>())},
                 {"visible", PropertyInfo(LookField<&SpriteLook::visible>(), true)},
                 {"depth", PropertyInfo(LookField<&SpriteLook::depth>(), 0.0f)},
                 {"flipX", PropertyInfo(LookField<&SpriteLook::flipX>(), false)},
                 {"flipY", PropertyInfo(LookField<&SpriteLook::flipY>(), false)},
                 {"glowEnabled", PropertyInfo(LookField<&SpriteLook::glowEnabled>(), false)},
                 {"glowColor", PropertyInfo(LookField<&SpriteLook::glowColor>())},
                 {"brightness", PropertyInfo(LookField<&SpriteLook::brightness>(), 0.0f)},
                 {"tweening", PropertyInfo(LookField<&SpriteLook::tweening>(), true)},
             },
             false);
}

void Sprite::InitializeProperties() {
    const auto at = static_cast<size_t>(poolIndex);
    if (looks.size() <= at)
        looks.resize(at + 1);
    looks[at] = SpriteLook();
    looks[at].live = true;
    SystemComponent::InitializeProperties();
}

void Sprite::Initialize() {
    SpriteLook& look = Look();
    look.hasRigidBody = false;
    look.ownerChecked = false;
    look.neighboursKnown = false;
}

void Sprite::Shutdown() {
    Look().live = false;
    ReleaseScriptObject();
}

void Sprite::SetImage(std::string name) {
    if (!ShowImage(name))
        ReportMissingImage(name, *this);
}

bool Sprite::ShowImage(const std::string& name) {
    // The key, not the image's own name: a glow image carries its base
    // image's name, and switching between the two must still switch.
    SpriteLook& look = Look();
    if (look.imageRecord && currentImage == name)
        return true;
    const Image* found = FindImage(name);
    if (!found) {
        image = look.imageRecord ? currentImage : std::string();
        look.imageNamed = !image.empty();
        return false;
    }
    const Image& selected = *found;
    look.uvLeft = selected.uvLeft;
    look.uvTop = selected.uvTop;
    look.uvRight = selected.uvRight;
    look.uvBottom = selected.uvBottom;
    look.imageRecord = &selected;
    image = name;
    currentImage = name;
    look.imageNamed = !image.empty();
    return true;
}

const Image* Sprite::FindImage(const std::string& name) {
    const auto found = game->resources->images.find(name);
    return found != game->resources->images.end() ? &found->second : nullptr;
}

void Sprite::ReportMissingImage(const std::string& name, const Component& by) {
    ConsoleError("Sprite::SetImage failed", "Image \"" + name + "\" not found!");
    // A line of its own, after the two that name the image: an author looks
    // for the entity whose files named it.
    const Entity* owner = by.owner.Get();
    ConsoleError("", "The " + by.typeName + " of " +
                         (owner ? "entity " + owner->Described() : std::string("no entity")) +
                         " names it.");
}

void Sprite::Footprint(const Image& drawn, Vector2 position, Vector2 scale, Vector2* centre,
                       Vector2* size) {
    // An image without pixels per unit has no size in the world.
    const uint32_t pixelsPerUnit = drawn.pixelsPerUnit;
    const float perUnit = static_cast<float>(pixelsPerUnit);
    size->x = pixelsPerUnit ? drawn.width / perUnit * scale.x : 0.0f;
    size->y = pixelsPerUnit ? drawn.height / perUnit * scale.y : 0.0f;
    centre->x = position.x - drawn.pivotX * size->x;
    centre->y = position.y - drawn.pivotY * size->y;
}

bool Sprite::MayShow(const Camera& camera, Vector2 centre, Vector2 size) {
    if (!game->window || game->window->height <= 0)
        return true;
    // A mirrored entity has a negative scale and reaches as far.
    return camera.MayShow(centre, {std::fabs(size.x), std::fabs(size.y)},
                          static_cast<float>(game->window->width),
                          static_cast<float>(game->window->height));
}

bool Sprite::IsOnScreen(const Space& space, const Entity& entity) {
    // Only a sprite with an image selected can be measured.
    const auto* sprite = dynamic_cast<const Sprite*>(entity.GetComponent("Sprite").Get());
    if (!sprite || !sprite->Look().imageRecord)
        return true;
    Vector2 centre;
    Vector2 size;
    Footprint(*sprite->Look().imageRecord, entity.transform.translation, entity.transform.scale,
              &centre, &size);
    return MayShow(space.camera, centre, size);
}

// What every sprite of one pass shares. No script runs during a pass, so
// the window, the cameras and the clock hold still for all of it.
struct Sprite::Pass {
    explicit Pass(RenderBuffer& into) : buffer(into) {}

    RenderBuffer& buffer;
    // How far the simulation has run into the next step.
    float stepFraction = stepAccumulator / fixedStep;
    // Without a window height the view cannot be measured and every sprite
    // may show.
    bool measurable = game->window && game->window->height > 0;
    const Space* reachOf = nullptr;
    ViewReach reach;

    const ViewReach& ReachOf(const Space& space) {
        if (reachOf != &space) {
            reachOf = &space;
            reach = space.camera.Reach(static_cast<float>(game->window->width),
                                       static_cast<float>(game->window->height));
        }
        return reach;
    }
};

void Sprite::Update(float) {
    if (!owner.Get())
        return;
    Pass pass(game->WriteBuffer());
    Draw(Look(), pass);
}

void Sprite::UpdateAll(float) {
    ComponentPool<Sprite>& sprites = MutablePool();
    Pass pass(game->WriteBuffer());
    // Only the looks are read in order here: the sprite itself, a few cache
    // lines further on each time, is reached for what changed.
    for (size_t i = 0; i < sprites.size(); ++i) {
        SpriteLook& look = looks[i];
        if (look.live)
            sprites[i].Draw(look, pass);
    }
}

void Sprite::CheckOwner(SpriteLook& look) {
    const Entity* owner = this->owner.Get();
    if (!owner)
        return;
    look.hasRigidBody = owner->HasComponent("RigidBody");
    look.isParallax = owner->name == "Parallax";
    look.ownerSpace = owner->space;
    look.ownerTransform = &owner->transform;
    look.ownerChecked = true;
}

void Sprite::Draw(SpriteLook& look, Pass& pass) {
    if (!look.ownerChecked) {
        CheckOwner(look);
        if (!look.ownerChecked)
            return;
    }
    if (!look.ownerSpace)
        return;
    if (look.imageReached) {
        look.imageReached = false;
        if (!image.empty() && image != currentImage) {
            SetImage(image);
            currentImage = image;
        }
        look.imageNamed = !image.empty();
    }
    if (!look.imageNamed)
        return;
    const Space& space = *look.ownerSpace;
    Transform& transform = *look.ownerTransform;
    if (!transform.hasPrevious) {
        transform.ResetPrevious();
        transform.hasPrevious = true;
    }

    Vector2 position = transform.translation;
    Vector2 scale = transform.scale;
    const float rotation = transform.rotation;
    if (look.tweening && !look.isParallax && !space.paused && !suspendTweening) {
        const float a = pass.stepFraction;
        position.x = transform.previousTranslation.x * (1.0f - a) + transform.translation.x * a;
        position.y = transform.previousTranslation.y * (1.0f - a) + transform.translation.y * a;
        scale.x = transform.previousScale.x * (1.0f - a) + transform.scale.x * a;
        scale.y = transform.previousScale.y * (1.0f - a) + transform.scale.y * a;
    }
    // A body keeps its previous state once per physics step; anything else
    // is drawn between where it was last frame and where it is now.
    if (!look.hasRigidBody)
        transform.ResetPrevious();
    if (!look.imageRecord)
        return;

    Vector2 centre;
    Vector2 size;
    Footprint(*look.imageRecord, position, scale, &centre, &size);
    // A mirrored entity has a negative scale and reaches as far.
    if (pass.measurable &&
        !pass.ReachOf(space).MayShow(centre, {std::fabs(size.x), std::fabs(size.y)}))
        return;
    if (!look.visible || !(look.color.a >= minimumAlpha))
        return;
    if (look.brightness > maximumBrightness)
        look.brightness = maximumBrightness;
    try {
        Queue(look, pass.buffer, centre, size, rotation);
    } catch (const std::exception& failure) {
        std::cout << failure.what() << std::endl;
    }
}

void Sprite::Queue(SpriteLook& look, RenderBuffer& buffer, Vector2 centre, Vector2 size,
                   float rotation) {
    const Space& space = *look.ownerSpace;
    if (!look.neighboursKnown) {
        if (const Entity* owner = this->owner.Get()) {
            bloom = owner->GetComponent("BloomEffect");
            blur = owner->GetComponent("BlurEffect");
        }
        look.hasEffects = bloom || blur;
        look.neighboursKnown = true;
    }
    bool hasBloom = false;
    float bloomThreshold = 1.0f;
    bool blurred = false;
    if (look.hasEffects) {
        hasBloom = static_cast<bool>(bloom);
        bloomThreshold = bloom ? bloom->GetFloat("threshold") : 1.0f;
        blurred = blur ? blur->GetBool("active") : false;
    }
    buffer.sprites.emplace_back(look.imageRecord, centre.x, centre.y, size.x, size.y, rotation,
                                space.depthOffset + look.depth, look.color, look.uvLeft, look.uvTop,
                                look.uvRight, look.uvBottom, look.flipX, look.flipY, space.index,
                                look.glowEnabled, look.glowColor, look.brightness, hasBloom,
                                bloomThreshold, blurred);
}

} // namespace Trel
