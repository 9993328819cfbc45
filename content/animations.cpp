/*
 * Reads one animation file and merges it into the animation map under the name written inside the
 * file. Every frame is read first, with its images, points, flags, hit boxes and sound, and is
 * tagged with the file's shown path. Only then is the map entry created or found. The looping and
 * mirror flags change only when the file gives them. The new frames are appended, so a second file
 * with the same name extends that animation's frame list.
 */
#include "content/content_names.h"
#include "content/json_file.h"
#include "content/json_values.h"
#include "core/animation.h"
#include "core/game.h"
#include "core/game_resources.h"

#include <optional>

namespace Trel {

namespace {

// The match is case-sensitive: "Damage" or a missing type gives none.
int32_t HitBoxKind(const std::string& type) {
    if (type == "damage")
        return AnimationHitBox::damage;
    if (type == "body")
        return AnimationHitBox::body;
    return AnimationHitBox::none;
}

AnimationHitBox ReadHitBox(const Json::Value& json) {
    AnimationHitBox box;
    box.center = ReadVector2(json["center"]);
    box.type = HitBoxKind(json["type"].asString());
    box.radius = json["radius"].asFloat();
    box.scale = ReadVector2(json["scale"]);
    return box;
}

AnimationFrame ReadFrame(const Json::Value& json) {
    AnimationFrame frame;
    frame.image = json["image"].asString();
    frame.duration = json["duration"].asFloat();
    for (const Json::Value& point : json["points"])
        frame.points.push_back(ReadVector2(point));
    for (const Json::Value& flag : json["flags"])
        frame.flags.push_back(flag.asString());
    // A key a frame leaves out reads as zero or empty here, so a frame without "duration" lasts 0.
    frame.damage = json["damage"].asUInt();
    // Its presence is what counts: `"inheritHitboxes": false` inherits too.
    frame.inheritHitboxes = json.isMember("inheritHitboxes");
    for (const Json::Value& box : json["hitboxes"])
        frame.hitboxes.push_back(ReadHitBox(box));
    frame.sound = json["sound"].asString();
    return frame;
}

// An absent key gives no value, so the flag an earlier file of the same name set is left as it
// was.
std::optional<bool> GivenFlag(const Json::Value& root, const char* key) {
    const Json::Value& value = root[key];
    if (value.isNull())
        return std::nullopt;
    return value.asBool();
}

} // namespace

void Game::LoadAnimation(const std::string&, const std::string& path, void*) {
    const Json::Value root = ReadJsonContent(path);
    // The whole file is read before the map changes, so a file skipped for a
    // value of the wrong type adds no frames and sets no flags.
    const std::string name = root["name"].asString();
    const std::optional<bool> looping = GivenFlag(root, "looping");
    const std::optional<bool> ignoreMirrorX = GivenFlag(root, "ignoreMirrorX");
    const std::optional<bool> ignoreMirrorY = GivenFlag(root, "ignoreMirrorY");
    std::vector<AnimationFrame> frames;
    const std::string file = ShownContentFile(path);
    for (const Json::Value& frame : root["frames"]) {
        frames.push_back(ReadFrame(frame));
        // Messages about a frame can then name its file, such as "Animations/Run.anim.json".
        frames.back().file = file;
    }

    // The map's subscript creates an empty animation on the first file of a name and returns the
    // existing one for any later file.
    Animation& animation = resources->animations[name];
    animation.name = name;
    if (looping)
        animation.looping = *looping;
    if (ignoreMirrorX)
        animation.ignoreMirrorX = *ignoreMirrorX;
    if (ignoreMirrorY)
        animation.ignoreMirrorY = *ignoreMirrorY;
    for (AnimationFrame& frame : frames)
        animation.frames.push_back(std::move(frame));
}

} // namespace Trel
