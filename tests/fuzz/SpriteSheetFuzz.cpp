// Sprite-sheet lists as a game downloads them (formats 0 to 3, polygon meshes, ".9.png"
// frames): [flags][the list's bytes]. Flag bit 0 reads the list as a file ("sheet.plist",
// whose texture is the one its metadata names or "sheet.png"), else as text for the
// 64 x 32 "cells.png"; bit 1 reloads the sheet's texture afterwards. Every frame read
// makes a sprite, and is cloned and removed again.

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "FuzzEngine.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <cstdint>
#include <string>

namespace {

// A 24 x 24 nine-patch image: black marks on its one-pixel border around a grey middle.
void writeNinePatch() {
    std::vector<unsigned char> pixels(size_t(24) * 24 * 4, 0);
    for (int y = 1; y < 23; ++y)
        for (int x = 1; x < 23; ++x)
            for (int c = 0; c < 4; ++c)
                pixels[size_t(y * 24 + x) * 4 + size_t(c)] = c == 3 ? 255 : 128;
    for (int i = 8; i < 16; ++i) {
        pixels[size_t(i) * 4 + 3] = 255;      // top border
        pixels[size_t(i * 24) * 4 + 3] = 255; // left border
    }
    auto* image = new gx::Image();
    if (image->initWithRawData(pixels.data(), ssize_t(pixels.size()), 24, 24, 8))
        image->saveToFile(fuzzscratch::folder() + "nine.png", false);
    image->release();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzengine::start();
    writeNinePatch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    const std::string list(reinterpret_cast<const char*>(data + 1), size - 1);
    gx::SpriteFrameCache* cache = gx::SpriteFrameCache::getInstance();
    if (flags & 1) {
        fuzzscratch::write("sheet.plist", list.data(), list.size());
        cache->addSpriteFramesWithFile("sheet.plist");
        if (flags & 2)
            cache->reloadTexture("sheet.plist");
    } else {
        gx::Texture2D* cells = gx::Director::getInstance()->getTextureCache()->addImage("cells.png");
        cache->addSpriteFramesWithFileContent(list, cells);
    }
    // The frames' names, as the list gives them, find what was read.
    const gx::ValueMap dictionary =
        gx::FileUtils::getInstance()->getValueMapFromData(list.data(), int(list.size()));
    auto frames = dictionary.find("frames");
    if (frames != dictionary.end() && frames->second.getType() == gx::Value::Type::MAP) {
        for (const auto& item : frames->second.asValueMap()) {
            gx::SpriteFrame* frame = cache->getSpriteFrameByName(item.first);
            if (!frame)
                continue;
            gx::Sprite::createWithSpriteFrame(frame);
            frame->clone();
            cache->removeSpriteFrameByName(item.first);
        }
    }
    cache->removeSpriteFramesFromFileContent(list);
    fuzzengine::endInput();
    gx::SpriteFrameCache::destroyInstance();
    gx::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    return 0;
}
