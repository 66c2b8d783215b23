#include <algorithm>
#include <fstream>
#include <functional>

#include "2d/LabelAtlas.h"
#include "2d/Scene.h"
#include "engine/2d/CharMapTestSupport.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/TextureAtlas.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"

using gx::LabelAtlas;

class LabelAtlasTest : public SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        if (HasFatalFailure())
            return;
        charMap = makeCharMapTexture();
    }
    void TearDown() override {
        charMap.reset();
        SpriteGLTest::TearDown();
    }

    LabelAtlas* label(const std::string& text) {
        auto* node = new LabelAtlas();
        node->autorelease();
        EXPECT_TRUE(node->initWithString(text, charMap.get(), 16, 24, '0'));
        return node;
    }

    gx::RefPtr<gx::Texture2D> charMap;
};

// Each byte picks its cell counted from the first character; one below the first wraps
// round to the last cell. Quads sit side by side from the origin.
TEST_F(LabelAtlasTest, CharactersPickTheirCells) {
    LabelAtlas* node = label("0123/");
    node->setTag(7);
    EXPECT_EQ(node->getDescription(), "<LabelAtlas | Tag = 7, Label = '0123/'>");
    EXPECT_EQ(node->getContentSize().width, 80);
    EXPECT_EQ(node->getContentSize().height, 24);
    EXPECT_EQ(node->getQuadsToDraw(), 5);
    EXPECT_EQ(node->getItemsPerRow(), 16);
    EXPECT_EQ(node->getItemsPerColumn(), 16);
    const struct {
        float u, v;
    } cells[5] = {{0, 0}, {16.0f / 256, 0}, {32.0f / 256, 0}, {48.0f / 256, 0}, {240.0f / 256, 360.0f / 384}};
    const gx::V3F_C4B_T2F_Quad* quads = node->getTextureAtlas()->getQuads();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const gx::V3F_C4B_T2F_Quad& q = quads[i];
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, cells[i].u);
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, cells[i].v);
        EXPECT_FLOAT_EQ(q.br.texCoords.u, cells[i].u + 16.0f / 256);
        EXPECT_FLOAT_EQ(q.br.texCoords.v, cells[i].v + 24.0f / 384);
        EXPECT_EQ(q.bl.vertices.x, 16.0f * i);
        EXPECT_EQ(q.bl.vertices.y, 0);
        EXPECT_EQ(q.tr.vertices.x, 16.0f * i + 16);
        EXPECT_EQ(q.tr.vertices.y, 24);
    }
}

// The atlas grows to a longer text and never shrinks; a shorter text draws fewer quads.
TEST_F(LabelAtlasTest, TextLengthSetsTheQuadsDrawn) {
    LabelAtlas* node = label("12");
    gx::TextureAtlas* atlas = node->getTextureAtlas();
    EXPECT_EQ(atlas->getCapacity(), 2);
    node->setString("12345");
    EXPECT_EQ(atlas->getCapacity(), 5);
    EXPECT_EQ(atlas->getTotalQuads(), 5);
    EXPECT_EQ(node->getQuadsToDraw(), 5);
    node->setString("");
    EXPECT_EQ(atlas->getCapacity(), 5);
    EXPECT_EQ(node->getQuadsToDraw(), 0);
    EXPECT_EQ(node->getContentSize().width, 0);
    EXPECT_EQ(node->getContentSize().height, 24);
    EXPECT_EQ(node->getString(), "");
}

// With premultiplied alpha the colour carries the opacity once, as the node's colour does.
TEST_F(LabelAtlasTest, OpacityIsFoldedIntoTheColourOnce) {
    LabelAtlas* node = label("01");
    node->setOpacityModifyRGB(true);
    node->setColor(gx::Color3B(200, 100, 50));
    node->setOpacity(128);
    EXPECT_EQ(node->getColor().r, 200) << "the colour as set";
    for (int i = 0; i < 2; ++i) {
        const gx::Color4B& c = node->getTextureAtlas()->getQuads()[i].br.colors;
        EXPECT_EQ(c.r, 100);
        EXPECT_EQ(c.g, 50);
        EXPECT_EQ(c.b, 25);
        EXPECT_EQ(c.a, 128);
    }
    node->setOpacityModifyRGB(false);
    const gx::Color4B& plain = node->getTextureAtlas()->getQuads()[0].tl.colors;
    EXPECT_EQ(plain.r, 200);
    EXPECT_EQ(plain.a, 128);
}

// The property list names the image beside it; one without an item size makes no label.
TEST_F(LabelAtlasTest, PropertyListForm) {
    testsupport::TempFolder folder("vostel-test", testsupport::TempFolder::Where::Program);
    gx::Image* image = makeCharMapImage();
    ASSERT_TRUE(image->saveToFile(folder / "digits.png", false));
    image->release();
    const auto plist =
        [&](const std::string& name, const std::string& entries) {
            std::ofstream(folder / name)
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                << "<key>textureFilename</key><string>digits.png</string>" << entries << "</dict></plist>\n";
            return folder / name;
        };
    LabelAtlas* node = LabelAtlas::create(
        "42", plist("digits.plist", "<key>itemWidth</key><integer>16</integer><key>itemHeight</key>"
                                    "<integer>24</integer><key>firstChar</key><integer>48</integer>"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getContentSize().width, 32);
    EXPECT_EQ(node->getContentSize().height, 24);
    EXPECT_FLOAT_EQ(node->getTextureAtlas()->getQuads()[0].tl.texCoords.u, 64.0f / 256);

    EXPECT_EQ(LabelAtlas::create("42", plist("sizeless.plist", "<key>firstChar</key><integer>48</integer>")),
              nullptr);

    // What cannot be a character map makes no label, with one log line. A negative size was
    // once turned into an unsigned number unchecked, and the first character -2147483648
    // overflowed when each byte was counted from it.
    const struct {
        const char* name;
        int itemWidth, itemHeight, firstChar;
    } refused[] = {
        {"negative item width", -16, 24, 48},
        {"negative item height", 16, -24, 48},
        {"item width past an int", 2147483647, 24, 48},
        {"cells wider than the image", 257, 24, 48},
        {"first character -2147483648", 16, 24, -2147483647 - 1},
        {"first character past the code points", 16, 24, 0x110000},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string path =
            plist("bad.plist", "<key>itemWidth</key><integer>" + std::to_string(c.itemWidth) +
                                   "</integer><key>itemHeight</key><integer>" + std::to_string(c.itemHeight) +
                                   "</integer><key>firstChar</key><integer>" + std::to_string(c.firstChar) +
                                   "</integer>");
        testing::internal::CaptureStdout();
        EXPECT_EQ(LabelAtlas::create("42", path), nullptr);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("LabelAtlas: "), std::string::npos) << log;
    }
    // The first character only has to be a code point: each byte counts from it modulo 256.
    LabelAtlas* high = LabelAtlas::create(
        "0", plist("high.plist", "<key>itemWidth</key><integer>16</integer><key>itemHeight</key>"
                                 "<integer>24</integer><key>firstChar</key><integer>1114111</integer>"));
    ASSERT_NE(high, nullptr);
    EXPECT_FLOAT_EQ(high->getTextureAtlas()->getQuads()[0].tl.texCoords.u, 1.0f / 16)
        << "(48 - 1114111) % 256 = 49";
}

// Rows from the top: plain digits and the wrapped cell; white flash, grey, HSB; outline,
// glow, blur. Each label is drawn at twice its size.
TEST_F(LabelAtlasTest, DigitsAndEffectsDrawTheGoldenPicture) {
    gx::Scene* scene = gx::Scene::create();
    const gx::Color3B gold(255, 200, 0), cyan(0, 255, 255);
    const std::function<void(LabelAtlas*)> effects[] = {
        [](LabelAtlas*) {},
        [](LabelAtlas* l) { l->setString("/"); },
        [](LabelAtlas* l) {
            l->setEffectWhiteRate(0.6f), l->setEffectEnable(true, gx::EffectBase::EFFECT_WHITE);
        },
        [](LabelAtlas* l) { l->setEffectEnable(true, gx::EffectBase::EFFECT_GREY); },
        [](LabelAtlas* l) { l->setHSB(2.0f, 20, 10); },
        [&](LabelAtlas* l) { l->setEffectOutLine(gold, 4, 1); },
        [&](LabelAtlas* l) { l->setEffectOutGlow(cyan, 6, 1.5f); },
        [](LabelAtlas* l) { l->setEffectBur(0.2f); },
    };
    for (int i = 0; i < 8; ++i) {
        LabelAtlas* node = label("0123456789");
        node->setColor(i == 0   ? gx::Color3B(255, 160, 60)
                       : i == 1 ? gx::Color3B(120, 200, 255)
                                : gx::Color3B(255, 255, 255));
        effects[i](node);
        node->setScale(2);
        node->setAnchorPoint(gx::Vec2(0, 0));
        node->setPosition(i == 1   ? 360.0f
                          : i == 0 ? 16.0f
                                   : 4.0f + 318 * ((i - 2) % 3),
                          i < 2   ? 128.0f
                          : i < 5 ? 72.0f
                                  : 16.0f);
        scene->addChild(node);
    }
    director->setClearColor(gx::Color4F(0.2f, 0.2f, 0.3f, 1));
    director->runWithScene(scene);
    director->drawScene();
    const host::Pixels frame = readPixels();
    EXPECT_TRUE(at(frame, 16 + 4 + 2, 128 + 40, 80, 125, 28)); // top of the first 0, tinted
    EXPECT_TRUE(at(frame, 360 + 10, 128 + 20, 120, 0, 255));   // the wrapped magenta cell, tinted
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(frame, 0, 640 - 184, 960, 184), "2d/label_atlas",
                                           {2, 0}));
}
