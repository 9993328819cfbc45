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
    sprite.imageReached = true;
    return &sprite.image;
}
} // namespace

void Sprite::RegisterType() {
    Register("Sprite",
             {
                 {"image", PropertyInfo(Field<std::string>{&ImageField}, "")},
                 {"color", PropertyInfo(FieldOf<&Sprite::color>())},
                 {"visible", PropertyInfo(FieldOf<&Sprite::visible>(), true)},
                 {"depth", PropertyInfo(FieldOf<&Sprite::depth>(), 0.0f)},
                 {"flipX", PropertyInfo(FieldOf<&Sprite::flipX>(), false)},
                 {"flipY", PropertyInfo(FieldOf<&Sprite::flipY>(), false)},
                 {"glowEnabled", PropertyInfo(FieldOf<&Sprite::glowEnabled>(), false)},
                 {"glowColor", PropertyInfo(FieldOf<&Sprite::glowColor>())},
                 {"brightness", PropertyInfo(FieldOf<&Sprite::brightness>(), 0.0f)},
                 {"tweening", PropertyInfo(FieldOf<&Sprite::tweening>(), true)},
             },
             false);
}

void Sprite::Initialize() {
    hasRigidBody = false;
    ownerChecked = false;
    neighboursKnown = false;
}

void Sprite::Shutdown() {
    ReleaseScriptObject();
}

void Sprite::SetImage(const std::string& name) {
    // The key, not the image's own name: a glow image carries its base
    // image's name, and switching between the two must still switch.
    if (imageRecord && currentImage == name)
        return;
    const Image* found = FindImage(name);
    if (!found) {
        image = imageRecord ? currentImage : std::string();
        return;
    }
    const Image& selected = *found;
    uvLeft = selected.uvLeft;
    uvTop = selected.uvTop;
    uvRight = selected.uvRight;
    uvBottom = selected.uvBottom;
    imageRecord = &selected;
    image = name;
    currentImage = name;
}

const Image* Sprite::FindImage(const std::string& name) {
    const auto found = game->resources->images.find(name);
    if (found != game->resources->images.end())
        return &found->second;
    ConsoleError("Sprite::SetImage failed", "Image \"" + name + "\" not found!");
    return nullptr;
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
    if (!sprite || !sprite->imageRecord)
        return true;
    Vector2 centre;
    Vector2 size;
    Footprint(*sprite->imageRecord, entity.transform.translation, entity.transform.scale, &centre,
              &size);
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
    Draw(pass);
}

void Sprite::UpdateAll(float) {
    ComponentPool<Sprite>& sprites = MutablePool();
    Pass pass(game->WriteBuffer());
    for (size_t i = 0; i < sprites.size(); ++i) {
        Sprite& sprite = sprites[i];
        if (sprite.alive && sprite.owner.Get())
            sprite.Draw(pass);
    }
}

void Sprite::Draw(Pass& pass) {
    if (!ownerChecked) {
        const Entity& owner = *this->owner.Get();
        hasRigidBody = owner.HasComponent("RigidBody");
        isParallax = owner.name == "Parallax";
        ownerSpace = owner.space;
        ownerTransform = &owner.transform;
        ownerChecked = true;
    }
    if (!ownerSpace)
        return;
    if (image.empty())
        return;
    if (imageReached) {
        imageReached = false;
        if (image != currentImage) {
            SetImage(image);
            currentImage = image;
            if (image.empty())
                return;
        }
    }
    const Space& space = *ownerSpace;
    Transform& transform = *ownerTransform;
    if (!transform.hasPrevious) {
        transform.ResetPrevious();
        transform.hasPrevious = true;
    }

    Vector2 position = transform.translation;
    Vector2 scale = transform.scale;
    const float rotation = transform.rotation;
    if (tweening && !isParallax && !space.paused && !suspendTweening) {
        const float a = pass.stepFraction;
        position.x = transform.previousTranslation.x * (1.0f - a) + transform.translation.x * a;
        position.y = transform.previousTranslation.y * (1.0f - a) + transform.translation.y * a;
        scale.x = transform.previousScale.x * (1.0f - a) + transform.scale.x * a;
        scale.y = transform.previousScale.y * (1.0f - a) + transform.scale.y * a;
    }
    // A body keeps its previous state once per physics step; anything else
    // is drawn between where it was last frame and where it is now.
    if (!hasRigidBody)
        transform.ResetPrevious();
    if (!imageRecord)
        return;

    Vector2 centre;
    Vector2 size;
    Footprint(*imageRecord, position, scale, &centre, &size);
    // A mirrored entity has a negative scale and reaches as far.
    if (pass.measurable &&
        !pass.ReachOf(space).MayShow(centre, {std::fabs(size.x), std::fabs(size.y)}))
        return;
    if (!visible || !(color.a >= minimumAlpha))
        return;
    if (brightness > maximumBrightness)
        brightness = maximumBrightness;
    try {
        Queue(pass.buffer, centre, size, rotation);
    } catch (const std::exception& failure) {
        std::cout << failure.what() << std::endl;
    }
}

void Sprite::Queue(RenderBuffer& buffer, Vector2 centre, Vector2 size, float rotation) {
    const Space& space = *ownerSpace;
    if (!neighboursKnown) {
        const Entity& owner = *this->owner.Get();
        bloom = owner.GetComponent("BloomEffect");
        blur = owner.GetComponent("BlurEffect");
        neighboursKnown = true;
    }
    const float bloomThreshold = bloom ? bloom->GetFloat("threshold") : 1.0f;
    const bool blurred = blur ? blur->GetBool("active") : false;
    buffer.sprites.emplace_back(imageRecord, centre.x, centre.y, size.x, size.y, rotation,
                                space.depthOffset + depth, color, uvLeft, uvTop, uvRight, uvBottom,
                                flipX, flipY, space.index, glowEnabled, glowColor, brightness,
                                static_cast<bool>(bloom), bloomThreshold, blurred);
}

} // namespace Trel
