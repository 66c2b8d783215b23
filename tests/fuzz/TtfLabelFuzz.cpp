// Font files as a game names them for its labels (TrueType, OpenType, collections, BDF and
// the other faces FreeType reads): each input is the font, shown at 16 pixels as a plain, an
// outlined and a distance-field label of the same text and drawn in one frame. Glyphs of
// embedded strikes (1, 2, 4 and 8 bits a pixel) and outlines alike become atlas pages.

#include "2d/FontAtlasRegistry.h"
#include "2d/FontFreeType.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "FuzzEngine.h"

#include <cstdint>
#include <string>

namespace {

gx::Scene* s_scene = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzengine::start();
    s_scene = gx::Scene::create();
    s_scene->retain();
    gx::Director::getInstance()->runWithScene(s_scene);
    gx::Director::getInstance()->drawScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20))
        return 0;
    fuzzscratch::write("font.ttf", data, size);
    const std::string text = "AB Ag\n\xE4\xB8\xAD 0";
    for (int kind = 0; kind < 3; ++kind) {
        gx::TTFConfig config;
        config.fontFilePath = "font.ttf";
        config.fontSize = 16;
        config.outlineSize = kind == 1 ? 2 : 0;
        config.distanceFieldEnabled = kind == 2;
        if (gx::Label* label = gx::Label::createWithTTF(config, text)) {
            label->setPosition(100.0f + 200.0f * float(kind), 300.0f);
            s_scene->addChild(label);
        }
    }
    gx::Director::getInstance()->drawScene();
    s_scene->removeAllChildren();
    fuzzengine::endInput();
    gx::FontAtlasRegistry::purgeCachedData();
    return 0;
}
