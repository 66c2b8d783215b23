// Character-map lists as a game downloads them, read by both kinds of label:
// [flags][text length][text][the list's bytes]. Flags: bit 0 a Label from the list, bit 1 a
// LabelAtlas from it, bits 2-3 the content scale factor (1, 2, 0.5, 3), bits 4-5 the
// label's box (none, 40 x 20 clamped, 100 x 0 wrapped, 8 x 8 clamped). The list names
// "cells.png", a 64 x 32 image beside it, or anything else.

#include "2d/FontAtlasRegistry.h"
#include "2d/Label.h"
#include "2d/LabelAtlas.h"
#include "FuzzEngine.h"
#include "renderer/Texture2D.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzengine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    const size_t textLength = data[1] < size - 2 ? data[1] : size - 2;
    const std::string text(reinterpret_cast<const char*>(data + 2), textLength);
    fuzzscratch::write("map.plist", data + 2 + textLength, size - 2 - textLength);

    static const float scales[4] = {1.0f, 2.0f, 0.5f, 3.0f};
    gx::Director* director = gx::Director::getInstance();
    director->setContentScaleFactor(scales[(flags >> 2) & 3]);
    if (flags & 1) {
        if (gx::Label* label = gx::Label::createWithCharMap("map.plist")) {
            switch ((flags >> 4) & 3) {
            case 1:
                label->setDimensions(40, 20);
                label->setOverflow(gx::LabelOverflow::CLAMP);
                break;
            case 2:
                label->setDimensions(100, 0);
                label->enableWrap(true);
                break;
            case 3:
                label->setDimensions(8, 8);
                label->setOverflow(gx::LabelOverflow::CLAMP);
                break;
            default:
                break;
            }
            label->setString(text);
            label->getContentSize();
            label->getStringNumLines();
        }
    }
    if (flags & 2) {
        if (gx::LabelAtlas* atlas = gx::LabelAtlas::create(text, "map.plist")) {
            atlas->setString(text + text);
            atlas->setOpacity(128);
        }
    }
    fuzzengine::endInput();
    gx::FontAtlasRegistry::purgeCachedData();
    director->setContentScaleFactor(1.0f);
    return 0;
}
