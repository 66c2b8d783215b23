#pragma once

// A running 2D scene in the shared GL context with the effect tree on the search path: the
// fixture constants, textures drawn here, and effect files the tests write. Effect files
// get names of their own across the process, as the archetype cache keeps them by path.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "base/AutoreleasePool.h"
#include "engine/2d/SpriteTestSupport.h"
#include "game/fx/EffectConstants.h"
#include "game/fx/FxEffect.h"
#include "io/FileUtils.h"
#include "renderer/Image.h"
#include "renderer/TextureCache.h"
#include "support/TempFolder.h"

namespace fxtest {

// The effect clock's frame.
constexpr float kFrame = 1.0f / 30.0f;

// A layer's "parentLayer" object: type, uid, what it hangs on, visibility keys (index,
// attributes pairs) and further fields (material, special attributes, base attributes).
inline std::string parentLayer(const std::string& type, const std::string& uid, const std::string& hang,
                               const std::string& fields = "",
                               const std::string& visibility = R"([{"index": 0, "attributes": 1}])") {
    std::string text = R"({"type": ")" + type + R"(", "uid": ")" + uid + R"(", "hangObjId": ")" + hang + "\"";
    if (!visibility.empty())
        text += R"(, "frameBlock": {"keyFrames": )" + visibility + "}";
    if (fields.find("baseLayerAttributes") == std::string::npos)
        text += R"(, "baseLayerAttributes": [])";
    if (!fields.empty())
        text += ", " + fields;
    return text + "}";
}

inline std::string layer(const std::string& parent, const std::string& motions = "[]") {
    return R"({"parentLayer": )" + parent + R"(, "childLayers": )" + motions + "}";
}

// A material drawing a texture with premultiplied blending and no depth test.
inline std::string material(const std::string& texture, int vboType, const std::string& more = "") {
    std::string text = R"("materialUrl": ")" + texture + R"(", "blendType": "alpha0", "isDepthWrite": false,
        "materialIsDblFace": true, "disableDepthCompare": true, "materialAlpha": 1, "materialBright": 1,
        "vboType": )" + std::to_string(vboType);
    return more.empty() ? text : text + ", " + more;
}

inline std::string plane(float width, float length, bool towards = false) {
    return R"("layerSpecialAttribute": {"geometryType": "Plane", "width": )" + std::to_string(width) +
           R"(, "length": )" + std::to_string(length) + R"(, "isTowardsCamera": )" +
           (towards ? "true" : "false") + R"(, "isRotationAxis": false, "axisX": 0, "axisY": 1, "axisZ": 0})";
}

inline std::string cylinder(float up, float down, float height, int edges, bool sphere) {
    return R"("layerSpecialAttribute": {"geometryType": "Cylinder", "upRadius": )" + std::to_string(up) +
           R"(, "downRadius": )" + std::to_string(down) + R"(, "height": )" + std::to_string(height) +
           R"(, "edges": )" + std::to_string(edges) + R"(, "isSphereTexture": )" +
           (sphere ? "true" : "false") + "}";
}

// A motion of linear keys (index, value).
inline std::string motion(const std::string& type, const std::vector<std::pair<int, float>>& keys) {
    std::string text = R"({"type": ")" + type + R"(", "frameBlock": {"keyFrames": [)";
    for (std::size_t i = 0; i < keys.size(); ++i)
        text += (i ? ", " : "") + std::string(R"({"index": )") + std::to_string(keys[i].first) +
                R"(, "attributes": )" + std::to_string(keys[i].second) + R"(, "isLineTween": true})";
    return text + "]}}";
}

inline std::string effectFile(int maxKeyFrame, const std::vector<std::string>& layers,
                              const std::string& shake = "") {
    std::string text = R"({"maxKeyFrame": )" + std::to_string(maxKeyFrame);
    if (!shake.empty())
        text += R"(, "gameAttr": {"shake": )" + shake + "}";
    text += R"(, "layers": [)";
    for (std::size_t i = 0; i < layers.size(); ++i)
        text += (i ? ", " : "") + layers[i];
    return text + "]}";
}

class FxSceneTest : public SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(folder.path().empty());
        gx::FileUtils* files = gx::FileUtils::getInstance();
        files->createDirectory(folder / "EffectSystem/Common");
        files->createDirectory(folder / "EffectSystem/Texture");
        files->writeStringToFile(
            files->getStringFromFile(VOSTEL_TEST_DATA "/EffectSystem/Common/EffectVunConst.json"),
            folder / "EffectSystem/Common/EffectVunConst.json");
        files->setSearchPaths({folder.slashed()});
        gx::fx::EffectConstants::load();
        ASSERT_TRUE(gx::fx::EffectConstants::isLoaded());
        writeTextures();
        director->mainLoop(0);
    }

    void TearDown() override {
        if (scene != nullptr)
            scene->removeAllChildren();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        director->getTextureCache()->removeAllTextures();
        SceneGLTest::TearDown();
    }

    // A 4 x 4 grid of coloured cells (32 x 32) and a white one; both opaque, stored top row first.
    void writeTextures() {
        const unsigned char cells[16][3] = {{230, 40, 40},   {240, 150, 30}, {240, 230, 40}, {120, 220, 50},
                                            {40, 200, 120},  {40, 200, 220}, {40, 110, 230}, {90, 60, 220},
                                            {180, 60, 220},  {230, 60, 160}, {150, 90, 60},  {200, 200, 200},
                                            {100, 100, 100}, {60, 140, 90},  {20, 60, 120},  {250, 250, 250}};
        std::vector<unsigned char> grid;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const unsigned char* c = cells[(y / 8) * 4 + x / 8];
                grid.insert(grid.end(), {c[0], c[1], c[2], 255});
            }
        save("grid.png", grid, 32);
        save("white.png", std::vector<unsigned char>(4 * 4 * 4, 255), 4);
    }

    void save(const std::string& name, const std::vector<unsigned char>& texels, int side) {
        auto* image = new gx::Image();
        ASSERT_TRUE(
            image->initWithRawData(texels.data(), static_cast<ssize_t>(texels.size()), side, side, 8));
        ASSERT_TRUE(image->saveToFile(folder / ("EffectSystem/Texture/" + name), false));
        image->release();
    }

    // Writes the effect under a name of its own and returns its path.
    std::string writeEffect(const std::string& text) {
        static int count = 0;
        const std::string path = "EffectSystem/fx_" + std::to_string(++count) + ".json";
        gx::FileUtils::getInstance()->writeStringToFile(text, folder / path);
        return path;
    }

    gx::fx::FxEffect* effectOf(const std::string& text, int option = 0) {
        return gx::fx::FxEffect::create(writeEffect(text), option);
    }

    // An effect in the scene's middle.
    gx::fx::FxEffect* placed(const std::string& text) {
        gx::fx::FxEffect* effect = effectOf(text);
        effect->setPosition(gx::Vec2(480, 320));
        scene->addChild(effect);
        return effect;
    }

    testsupport::TempFolder folder{"vostel-fx", testsupport::TempFolder::Where::Program};
};

} // namespace fxtest
