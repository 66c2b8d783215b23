/*
 * Keeps animations by name and fills itself from property lists. A file is read into a dictionary,
 * its sprite sheets are loaded into the sprite-frame cache, and then the parser for its format
 * looks frames up there by name and registers the animations it builds. The helpers at the top
 * turn absent or wrongly typed entries into empty values, so the parsers can read nested data
 * without checking each level.
 */
#include "2d/AnimationCache.h"

#include "2d/Animation.h"
#include "2d/AnimationFrame.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"
#include "io/FileUtils.h"
#include "io/MissingFile.h"

#include <new>

namespace gx {

namespace {

AnimationCache* s_instance = nullptr;

// Returns a reference into the map, or to the shared null value when the key is absent, so the
// result must not outlive the map.
const Value& entry(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

const ValueMap& mapOf(const Value& value) {
    // Static because a reference to it is returned; a local map would be gone by then.
    static const ValueMap empty;
    return value.getType() == Value::Type::MAP ? value.asValueMap() : empty;
}

const ValueVector& vectorOf(const Value& value) {
    return value.getType() == Value::Type::VECTOR ? value.asValueVector() : ValueVectorNull;
}

} // namespace

AnimationCache* AnimationCache::getInstance() {
    if (!s_instance) {
        s_instance = new (std::nothrow) AnimationCache();
        s_instance->init();
    }
    return s_instance;
}

// Clearing the pointer lets a later getInstance build a fresh cache, which starts without any
// animations.
void AnimationCache::destroyInstance() {
    if (s_instance)
        s_instance->release();
    s_instance = nullptr;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    // Takes a reference before the erase: if the same animation is already stored under this name,
    // the cache may hold the last reference, and erasing would free it before it is stored again.
    RefPtr<Animation> held(animation);
    _animations.erase(name);
    _animations.emplace(name, std::move(held));
}

void AnimationCache::removeAnimation(const std::string& name) {
    if (!name.empty())
        _animations.erase(name);
}

// The pointer is borrowed from the cache. A caller that needs it after the name is removed or
// replaced must retain it.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second.get();
}

void AnimationCache::addAnimationsWithFile(const std::string& plist) {
    if (plist.empty()) {
        log("%s error:file name is empty!", "addAnimationsWithFile");
        return;
    }
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(plist);
    if (dictionary.empty())
        MissingFile::noteIfAbsent(plist, "property list", "AnimationCache::addAnimationsWithFile");
    // An empty dictionary may be passed on as it is: it has no "animations" entry, so the call
    // returns at once.
    addAnimationsWithDictionary(dictionary, plist);
}

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist) {
    auto animations = dictionary.find("animations");
    if (animations == dictionary.end())
        return;
    // A list without "properties" counts as format 1. A format other than 1 or 2 adds no
    // animations, though its sheets are still loaded.
    int format = 1;
    auto properties = dictionary.find("properties");
    if (properties != dictionary.end()) {
        const ValueMap& props = mapOf(properties->second);
        format = entry(props, "format").asInt();
        // Sheets have to be loaded before parsing, since both parsers find frames by name in the
        // sprite-frame cache.
        for (const Value& sheet : vectorOf(entry(props, "spritesheets")))
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                FileUtils::getInstance()->fullPathFromRelativeFile(sheet.asString(), plist));
    }
    if (format == 1)
        parseVersion1(mapOf(animations->second));
    else if (format == 2)
        parseVersion2(mapOf(animations->second));
}

// Format 1 gives each frame one unit and the animation one loop. Unknown frame names are dropped,
// which shortens the animation: three names with one unknown, at a delay of 0.2, last 0.4. With no
// frame found, nothing is registered.
void AnimationCache::parseVersion1(const ValueMap& animations) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const auto& item : animations) {
        const ValueMap& description = mapOf(item.second);
        auto names = description.find("frames");
        auto delay = description.find("delay");
        if (names == description.end() || delay == description.end()) {
            log("AnimationCache: animation '%s' needs \"frames\" and \"delay\"; skipped", item.first.c_str());
            continue;
        }
        Vector<AnimationFrame*> list;
        for (const Value& name : vectorOf(names->second))
            if (SpriteFrame* frame = frames->getSpriteFrameByName(name.asString()))
                list.pushBack(AnimationFrame::create(frame, 1.0f, ValueMap()));
        if (list.empty())
            continue;
        addAnimation(Animation::create(list, delay->second.asFloat(), 1), item.first);
    }
}

// Format 2 gives each frame its own units and a notification map, kept as user info. Frames of 1
// and 3 units with a delayPerUnit of 0.1 last 0.4. Without a "loops" entry the animation plays
// once.
void AnimationCache::parseVersion2(const ValueMap& animations) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const auto& item : animations) {
        const ValueMap& description = mapOf(item.second);
        const ValueVector& frameList = vectorOf(entry(description, "frames"));
        if (frameList.empty())
            continue;
        auto loops = description.find("loops");
        Vector<AnimationFrame*> list;
        for (const Value& frameValue : frameList) {
            const ValueMap& e = mapOf(frameValue);
            SpriteFrame* frame = frames->getSpriteFrameByName(entry(e, "spriteframe").asString());
            if (!frame)
                continue;
            list.pushBack(AnimationFrame::create(frame, entry(e, "delayUnits").asFloat(),
                                                 mapOf(entry(e, "notification"))));
        }
        Animation* animation =
            Animation::create(list, entry(description, "delayPerUnit").asFloat(),
                              loops == description.end() ? 1u : unsigned(loops->second.asInt()));
        animation->setRestoreOriginalFrame(entry(description, "restoreOriginalFrame").asBool());
        addAnimation(animation, item.first);
    }
}

} // namespace gx
