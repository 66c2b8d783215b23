/*
 * Draws TTF, bitmap, character map and system font labels in a 960 x 640 GL frame and checks them
 * against golden images, at chosen pixels and by counting uploaded bytes or drawn vertices. A test
 * builds a scene with at(), sets the label's properties, then calls draw(), which runs the scene,
 * draws a frame and reads its pixels back. A property must be set before draw() to show in the
 * pixels it returns. Label positions and the pixel helpers both count y upwards from the bottom of
 * the frame.
 */
#include "2d/FontAtlas.h"
#include "2d/FontAtlasRegistry.h"
#include "2d/Label.h"
#include "engine/2d/LabelTestSupport.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"

#include <string>

using gx::Label;
using gx::LabelOverflow;
using gx::TextHAlignment;
using labeltest::kDejaVu;
using labeltest::kMicroHei;

namespace {

// A box outline to show where a label's dimensions lie.
Label* at(gx::Scene* scene, Label* label, float x, float y) {
    // Anchoring at the top-left corner makes y the top edge, with the text hanging below it. The
    // pixel positions tested further down rely on this: a cell of cells.fnt starts 2 below y and
    // is 24 high, so y - 14 is its middle row. The label must not be null.
    label->setAnchorPoint(gx::Vec2(0, 1));
    label->setPosition(x, y);
    scene->addChild(label);
    return label;
}

Label* ttf(const std::string& text, float size, const char* font = kDejaVu) {
    return Label::createWithTTF(text, font, size);
}

} // namespace

// The base fixture writes cells.fnt and cells.png to a temporary folder before a test and empties
// the font caches after it, so no atlas is carried over to the next one.
class LabelRenderTest : public LabelGLTest {
protected:
    // Bytes the renderer copied into its shared vertex store on a second, unchanged frame:
    // only commands drawn through triangles go there.
    long long sharedVertexBytes(gx::Scene* scene) {
        draw(scene);
        // Resetting after the first draw keeps the uploads of layout and first use out of the
        // count.
        testsupport::GLCallCounter::reset();
        director->drawScene();
        return testsupport::GLCallCounter::bytes("glBufferData") +
               testsupport::GLCallCounter::bytes("glBufferSubData");
    }
};

TEST_F(LabelRenderTest, LayoutsOfLatinAndChineseText) {
    gx::Scene* scene = gx::Scene::create();
    // The width sets where lines wrap; a height of 0 leaves the number of lines open.
    at(scene, ttf("Left aligned text that wraps at two hundred points", 20), 20, 620)->setDimensions(200, 0);
    Label* centre = at(scene, ttf("Centred lines\nof text", 20), 260, 620);
    centre->setDimensions(200, 0);
    centre->setHorizontalAlignment(TextHAlignment::CENTER);
    Label* right = at(scene, ttf("Right aligned\nwords", 20), 500, 620);
    right->setDimensions(200, 0);
    right->setHorizontalAlignment(TextHAlignment::RIGHT);
    right->setTextColor(gx::Color4B(255, 200, 0, 255));

    Label* clamp = at(scene, ttf("Clamped without wrapping", 24), 20, 450);
    // With wrapping on, the text would break into lines instead of running past the width, and
    // CLAMP would have nothing to drop at the right edge.
    clamp->enableWrap(false);
    clamp->setDimensions(180, 40);
    clamp->setOverflow(LabelOverflow::CLAMP);
    Label* shrink = at(scene, ttf("Shrunk into its small box", 28), 260, 450);
    shrink->setOverflow(LabelOverflow::SHRINK);
    shrink->setDimensions(160, 40);
    Label* resize = at(scene, ttf("The height follows the text of this label", 18), 500, 450);
    resize->setOverflow(LabelOverflow::RESIZE_HEIGHT);
    resize->setDimensions(150, 0);
    Label* cut = at(scene, ttf("Cut at the bottom\nof the box", 20), 720, 450);
    // Two lines at 20 points need more than 34, so the box cuts into the second line.
    cut->setDimensions(200, 34);

    at(scene, ttf("中文标签按字换行，每个汉字都可以另起一行。", 24, kMicroHei), 20, 300)
        ->setDimensions(240, 0);
    Label* mixed = at(scene, ttf("汉字与Latin words混排", 24, kMicroHei), 300, 300);
    mixed->setDimensions(180, 0);
    mixed->setHorizontalAlignment(TextHAlignment::CENTER);
    Label* bitmap = at(scene, Label::createWithBMFont("cells.fnt", "AB CD\nDCBA"), 540, 300);
    // The font declares size 24, so 36 scales it by 1.5: a 16 x 24 cell is drawn 24 x 36.
    bitmap->setBMFontSize(36);
    // The 64-pixel image holds four 16-pixel cells counted from 'A', so only A to D have a
    // picture.
    at(scene, Label::createWithCharMap("cells.png", 16, 24, 'A'), 760, 300)->setString("ABCDDCBA");

    const host::Pixels frame = draw(scene);
    EXPECT_TRUE(testsupport::matchesGolden(frame, "labels/layouts", {2, 60}));
    // The shrunk label keeps inside its box; the clamped one draws nothing past its width.
    EXPECT_EQ(inkIn(frame, 420, 310, 78, 140), 0);
    // The clamped box spans x 20 to 200, so the area starts just past it and ends before the
    // shrunk label at 260. The area above starts at 260 + 160 = 420 in the same way and ends
    // before the label at 500.
    EXPECT_EQ(inkIn(frame, 201, 405, 50, 45), 0);
    // SHRINK lowers the size held in the TTF config, so this shows that the text was really made
    // smaller and not just cut off.
    EXPECT_LT(shrink->getTTFConfig().fontSize, 28);
}

TEST_F(LabelRenderTest, Effects) {
    gx::Scene* scene = gx::Scene::create();
    Label* outline = at(scene, ttf("Outline", 36), 20, 620);
    outline->enableOutline(gx::Color4B(255, 0, 0, 255), 3);
    Label* shadow = at(scene, ttf("Shadow", 36), 320, 620);
    shadow->enableShadow(gx::Color4B(0, 0, 255, 255), gx::Size(4, -4));
    Label* glow = at(scene, ttf("Glow", 36), 620, 620);
    glow->enableGlow(gx::Color4B(0, 255, 0, 255));
    glow->setTextColor(gx::Color4B(0, 0, 0, 255));
    Label* bold = at(scene, ttf("Bold text", 36), 20, 500);
    bold->enableBold();
    Label* italics = at(scene, ttf("Italic text", 36), 320, 500);
    italics->enableItalics();
    Label* both = at(scene, ttf("粗体阴影", 36, kMicroHei), 620, 500);
    both->enableOutline(gx::Color4B(0, 0, 255, 255), 2);
    both->enableShadow(gx::Color4B(0, 0, 0, 255), gx::Size(3, -3));
    Label* bitmapShadow = at(scene, Label::createWithBMFont("cells.fnt", "ABCD"), 20, 360);
    bitmapShadow->enableShadow(gx::Color4B(255, 255, 255, 128), gx::Size(6, -6));
    Label* charMapShadow = at(scene, Label::createWithCharMap("cells.png", 16, 24, 'A'), 320, 360);
    charMapShadow->setString("DCBA");
    charMapShadow->enableShadow(gx::Color4B(255, 0, 255, 255), gx::Size(-5, -5));

    const host::Pixels frame = draw(scene);
    EXPECT_TRUE(testsupport::matchesGolden(frame, "labels/effects", {2, 60}));
    // The bitmap font's shadow shows below and right of the cells, the cells' colours
    // dimmed by the shadow's alpha.
    EXPECT_FALSE(isBackground(frame, 87, 340));
    // Kerning pulls B back by 6, so D covers x 68 to 84 and y 334 to 358. Its shadow, moved by (6,
    // -6), covers x 74 to 90 and y 328 to 352. Column 87 is therefore past D but inside the
    // shadow: 340 hits it and 355 lies above it.
    EXPECT_TRUE(isBackground(frame, 87, 355));
}

// Short texts are drawn through triangles commands, longer ones by the page atlases.
TEST_F(LabelRenderTest, DrawPathSwitchesAtTheQuadCounts) {
    // The pairs sit on both sides of a switch: plain TTF text leaves the shared store at 20
    // letters and outlined text at 10. Bitmap font text stays in it at both 12 and 13.
    const struct {
        std::string text;
        bool outline;
        bool bitmap;
        bool shared;
    } cases[] = {
        {std::string(19, 'x'), false, false, true}, {std::string(20, 'x'), false, false, false},
        {std::string(9, 'x'), true, false, true},   {std::string(10, 'x'), true, false, false},
        {std::string(12, 'A'), false, true, true},  {std::string(13, 'A'), false, true, true},
    };
    for (const auto& c : cases) {
        // A new scene for each case holds one label, so the bytes counted belong to that label
        // alone.
        gx::Scene* scene = gx::Scene::create();
        Label* label = c.bitmap ? Label::createWithBMFont("cells.fnt", c.text) : ttf(c.text, 12);
        ASSERT_NE(label, nullptr);
        if (c.outline)
            label->enableOutline(gx::Color4B(255, 0, 0, 255), 1);
        at(scene, label, 10, 300);
        const long long bytes = sharedVertexBytes(scene);
        // A letter accounts for at least 96 bytes, so 19 letters need 19 * 4 * 24 = 1824. This is
        // a lower bound because other uploads of the frame are counted too, while the page atlas
        // path must upload nothing on an unchanged frame.
        if (c.shared)
            EXPECT_GE(bytes, (long long)c.text.size() * 4 * 24) << c.text << " outline " << c.outline;
        else
            EXPECT_EQ(bytes, 0) << c.text << " outline " << c.outline;
    }
}

TEST_F(LabelRenderTest, MovedLettersAreDrawnWhereTheyWereMoved) {
    gx::Scene* scene = gx::Scene::create();
    Label* label = at(scene, Label::createWithBMFont("cells.fnt", "ABCD"), 100, 300);
    // Drawing once first means the move below has to reach quads that are already laid out.
    draw(scene);
    gx::Sprite* c = label->getLetter(2);
    ASSERT_NE(c, nullptr);
    c->setPosition(c->getPosition() + gx::Vec2(0, 100));
    label->getLetter(3)->setVisible(false);
    const host::Pixels frame = draw(scene);
    // The sum leaves out the -6 kerning between A and B. C really covers x 130 to 146, so 144 is
    // still inside it, and 162 is likewise inside D, which covers 148 to 164.
    const int cx = 100 + 2 * 18 + 8;
    EXPECT_TRUE(isBackground(frame, cx, 300 - 14));
    const std::uint8_t* moved = pixel(frame, cx, 300 - 14 + 100);
    // C is the blue cell, so a full blue channel shows that the letter itself arrived 100 higher.
    EXPECT_EQ(moved[2], 255);
    EXPECT_TRUE(isBackground(frame, 100 + 3 * 18 + 8, 300 - 14)) << "D hidden";
    // A was not touched and must keep its place and its red colour.
    const std::uint8_t* a = pixel(frame, 108, 300 - 14);
    EXPECT_EQ(a[0], 255);
}

// Purging the font atlases drops their pages; the labels rebuild the same picture.
TEST_F(LabelRenderTest, APurgedAtlasIsRebuiltWithTheSamePicture) {
    gx::Scene* scene = gx::Scene::create();
    Label* label = at(scene, ttf("Rebuilt after a purge", 24), 20, 400);
    // This label uses another font and stays in the scene while only the first label's atlas is
    // purged.
    Label* other = at(scene, ttf("中文", 24, kMicroHei), 20, 300);
    // The coloured letter is part of both pictures, so a rebuild that lost the colour would fail
    // the comparison.
    label->getLetter(0)->setColor(gx::Color3B(255, 0, 0));
    const host::Pixels before = draw(scene);
    const float lineHeight = label->getLineHeight();
    gx::FontAtlas* atlas = label->getFontAtlas();
    gx::Sprite* letter = label->getLetter(0);
    atlas->purgeTextures();
    EXPECT_EQ(label->getLineHeight(), lineHeight);
    EXPECT_EQ(label->getLetter(0), letter) << "letters handed out are kept";
    const host::Pixels after = draw(scene);
    EXPECT_TRUE(testsupport::matchesGolden(after, "labels/purged", {2, 0}));
    // Both frames are held to one golden image, which ties the picture before the purge to the one
    // after it.
    EXPECT_TRUE(testsupport::matchesGolden(before, "labels/purged", {2, 0}));
    EXPECT_NE(other->getFontAtlas(), nullptr);
}

TEST_F(LabelRenderTest, SystemFontTextIsOneSprite) {
    gx::Scene* scene = gx::Scene::create();
    Label* label = at(scene, Label::createWithSystemFont("System font", "DejaVu Sans", 30), 100, 400);
    label->enableShadow(gx::Color4B(255, 0, 0, 255), gx::Size(3, -3));
    const host::Pixels frame = draw(scene);
    const gx::Size size = label->getContentSize();
    EXPECT_GT(size.width, 100);
    // inkIn() takes the bottom-left corner, while the label hangs from y 400, so the height is
    // subtracted.
    EXPECT_GT(inkIn(frame, 100, 400 - int(size.height), int(size.width), int(size.height)), 200);
    // The 10-pixel gap leaves room for the shadow, which reaches 3 to the right of the text.
    EXPECT_EQ(inkIn(frame, 100 + int(size.width) + 10, 300, 100, 100), 0);
}

// More quads than one quad command indexes are drawn by several commands.
TEST_F(LabelRenderTest, ALongBitmapFontTextIsDrawnWhole) {
    gx::Scene* scene = gx::Scene::create();
    const int letters = 12000;
    at(scene, Label::createWithBMFont("cells.fnt", std::string(letters, 'C')), 0, 300);
    draw(scene);
    director->drawScene();
    // A quad counts six vertices, so 12000 letters give at least 72000. The single line is about
    // 12000 * 18 = 216000 wide, far beyond the 960-wide view, so pixels could not show that it was
    // drawn whole.
    EXPECT_GE(director->getRenderer()->getDrawnVertices(), letters * 6);
}
