// Animation lists as a game downloads them (formats 1 and 2): the input is the list. The
// frames "a.png", "b.png" and "c.png" of a sheet on "cells.png" are in the frame cache, and
// a list may name "sheet.plist" (the same sheet) among its "spritesheets". Every animation
// read runs on a sprite for a few steps.

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "FuzzEngine.h"
#include "actions/Animate.h"
#include "renderer/TextureCache.h"

#include <cstdint>
#include <string>

namespace {

const char kSheet[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>a.png</key><dict><key>frame</key><string>{{0,0},{16,16}}</string><key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{16,16}</string></dict>
<key>b.png</key><dict><key>frame</key><string>{{16,0},{16,16}}</string><key>offset</key><string>{1,-1}</string><key>sourceSize</key><string>{18,18}</string></dict>
<key>c.png</key><dict><key>frame</key><string>{{32,0},{16,32}}</string><key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{16,32}</string><key>rotated</key><true/></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>cells.png</string></dict></dict></plist>
)";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzengine::start();
    fuzzscratch::write("sheet.plist", kSheet, sizeof(kSheet) - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzscratch::write("anim.plist", data, size);
    gx::SpriteFrameCache* frames = gx::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("sheet.plist");
    gx::AnimationCache* cache = gx::AnimationCache::getInstance();
    cache->addAnimationsWithFile(path);

    const gx::ValueMap dictionary = gx::FileUtils::getInstance()->getValueMapFromFile(path);
    auto animations = dictionary.find("animations");
    if (animations != dictionary.end() && animations->second.getType() == gx::Value::Type::MAP) {
        for (const auto& item : animations->second.asValueMap()) {
            gx::Animation* animation = cache->getAnimation(item.first);
            if (!animation)
                continue;
            gx::Sprite* sprite = gx::Sprite::createWithSpriteFrameName("a.png");
            gx::Animate* animate = gx::Animate::create(animation);
            if (sprite && animate) {
                animate->startWithTarget(sprite);
                for (float t : {0.0f, 0.25f, 0.5f, 0.99f, 1.0f})
                    animate->update(t);
                animate->stop();
            }
            animation->clone();
            cache->removeAnimation(item.first);
        }
    }
    fuzzengine::endInput();
    gx::AnimationCache::destroyInstance();
    gx::SpriteFrameCache::destroyInstance();
    return 0;
}
