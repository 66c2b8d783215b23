#include "2d/FontAtlas.h"
#include "2d/Label.h"
#include "2d/SpriteBatchNode.h"
#include "engine/2d/LabelTestSupport.h"
#include "renderer/TextureAtlas.h"

#include <string>

using gx::Label;
using gx::LabelOverflow;
using gx::Sprite;
using labeltest::kDejaVu;
using labeltest::kMicroHei;

class LabelTest : public LabelGLTest {
protected:
    static Label* ttf(const std::string& text, float size = 20, const char* font = kDejaVu) {
        Label* label = Label::createWithTTF(text, font, size);
        EXPECT_NE(label, nullptr);
        return label;
    }
    static std::int64_t quads(Label* label) {
        label->getContentSize(); // lays out what changed
        std::int64_t count = 0;
        for (gx::SpriteBatchNode* node : label->getBatchNodes())
            count += node->getTextureAtlas()->getTotalQuads();
        return count;
    }
    static float width(const std::string& text) { return ttf(text)->getContentSize().width; }
};

TEST_F(LabelTest, PropertiesChangeOnlyWhatTheyMayChange) {
    Label* plain = Label::create();
    EXPECT_EQ(plain->getLabelKind(), gx::LabelKind::SYSTEM_FONT);
    EXPECT_EQ(plain->getSystemFontName(), "Helvetica");
    EXPECT_EQ(plain->getSystemFontSize(), 12);
    plain->setAdditionalKerning(3);
    EXPECT_EQ(plain->getAdditionalKerning(), 0) << "system fonts keep their own spacing";
    plain->setTag(3);
    plain->setString("Hi");
    EXPECT_EQ(plain->getDescription(), "<Label | Tag = 3, Label = >Hi");

    Label* label = ttf("Some text");
    label->setOverflow(LabelOverflow::RESIZE_HEIGHT);
    label->setDimensions(200, 50);
    EXPECT_EQ(label->getHeight(), 0);
    EXPECT_EQ(label->getWidth(), 200);
    label->enableWrap(false);
    EXPECT_TRUE(label->isWrapEnabled());
    label->setMaxLineWidth(50);
    EXPECT_EQ(label->getMaxLineWidth(), 200) << "a label width decides the line width";

    Label* digits = Label::createWithCharMap("cells.png", 16, 24, 'A');
    ASSERT_NE(digits, nullptr);
    digits->setOverflow(LabelOverflow::SHRINK);
    EXPECT_EQ(digits->getOverflow(), LabelOverflow::NONE);

    // Bold once: one more point of kerning and a shadow; disabling takes both back.
    label->enableBold();
    label->enableBold();
    EXPECT_EQ(label->getAdditionalKerning(), 1);
    EXPECT_TRUE(label->isShadowEnabled());
    label->disableEffect(gx::LabelEffectType::BOLD);
    EXPECT_EQ(label->getAdditionalKerning(), 0);
    EXPECT_FALSE(label->isShadowEnabled());

    label->enableOutline(gx::Color4B(255, 0, 0, 255));
    EXPECT_EQ(label->getLabelEffectType(), gx::LabelEffectType::NORMAL) << "no size, no outline";
    label->enableOutline(gx::Color4B(255, 0, 0, 255), 2);
    label->enableItalics();
    EXPECT_EQ(label->getLabelEffectType(), gx::LabelEffectType::OUTLINE);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 2);
    label->disableEffect();
    EXPECT_EQ(label->getLabelEffectType(), gx::LabelEffectType::NORMAL);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);
    EXPECT_EQ(label->getRotationSkewX(), 0);

    Label* bitmap = Label::createWithBMFont("cells.fnt", "AB");
    ASSERT_NE(bitmap, nullptr);
    bitmap->enableGlow(gx::Color4B(255, 255, 255, 255));
    EXPECT_EQ(bitmap->getLabelEffectType(), gx::LabelEffectType::NORMAL);

    // A font that cannot be loaded leaves an empty system-font label, or no label.
    EXPECT_EQ(Label::createWithBMFont("missing.fnt", "AB"), nullptr);
    EXPECT_EQ(Label::createWithTTF("x", "missing.ttf", 20), nullptr);
    Label* reset = ttf("x");
    gx::TTFConfig broken;
    broken.fontFilePath = "missing.ttf";
    EXPECT_FALSE(reset->setTTFConfig(broken));
    EXPECT_EQ(reset->getLabelKind(), gx::LabelKind::SYSTEM_FONT);
    EXPECT_EQ(reset->getString(), "");
}

TEST_F(LabelTest, TextIsRebuiltOnlyWhenItChanges) {
    Label* label = ttf("abc");
    EXPECT_EQ(label->getBatchNodes().size(), 0u) << "nothing is laid out before it is needed";
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_EQ(quads(label), 3);
    const float before = label->getContentSize().width;
    label->setString("abc");
    EXPECT_EQ(label->getContentSize().width, before);
    label->setString("abcabc");
    EXPECT_GT(label->getContentSize().width, before * 1.8f);
    label->setString("");
    EXPECT_EQ(label->getContentSize().width, 0);
    EXPECT_EQ(label->getContentSize().height, 0);
    // Text that is not UTF-8 keeps the previous code points.
    label->setString("ok");
    label->getContentSize();
    label->setString(std::string("\xff\xfe"));
    EXPECT_EQ(label->getStringLength(), 2);

    // Lines counted for a system-font text: the last code point is not examined.
    Label* system = Label::createWithSystemFont("", "DejaVu Sans", 16);
    const std::pair<const char*, int> texts[] = {{"a\nb\n", 2}, {"a\nb", 2}, {"", 0}, {"\n\n", 2}};
    for (const auto& entry : texts) {
        system->setString(entry.first);
        EXPECT_EQ(system->getStringNumLines(), entry.second) << entry.first;
    }
}

TEST_F(LabelTest, WordsWrapAtTheLineWidth) {
    const float hello = width("Hello");
    const float helloWorld = width("Hello world");
    Label* label = ttf("Hello world");
    label->setMaxLineWidth(hello + 10);
    ASSERT_LT(hello + 10, helloWorld);
    EXPECT_EQ(label->getStringNumLines(), 2);
    Sprite* h = label->getLetter(0);
    Sprite* w = label->getLetter(6);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_LT(w->getPositionX(), hello / 4) << "world starts the second line";
    EXPECT_LT(w->getPositionY(), h->getPositionY() - 15);
    EXPECT_EQ(label->getLetter(5), nullptr) << "a space has no quad";

    // One word wider than a line is cut into pieces that fit.
    Label* long_word = ttf("abcdefghijklmnopqrstuvwxyz");
    long_word->setMaxLineWidth(80);
    EXPECT_GT(long_word->getStringNumLines(), 2);
    for (int i = 0; i < 26; ++i) {
        Sprite* letter = long_word->getLetter(i);
        ASSERT_NE(letter, nullptr);
        EXPECT_LE(letter->getBoundingBox().getMaxX(), 80.5f) << char('a' + i);
    }

    // Character mode breaks between any two letters; word mode keeps "world" whole.
    Label* chars = ttf("Hello world");
    chars->setMaxLineWidth(width("Hello wo") + 1);
    chars->setLineBreakWithoutSpace(true);
    EXPECT_EQ(chars->getStringNumLines(), 2);
    EXPECT_LT(chars->getLetter(9)->getPositionX(), hello / 4) << "l starts the second line";

    // CJK characters are tokens of their own; a Latin word after one is a new token.
    Label* chinese = ttf("中文字体abc", 20, kMicroHei);
    const float cjk = ttf("中", 20, kMicroHei)->getContentSize().width;
    chinese->setMaxLineWidth(cjk * 2.5f);
    EXPECT_EQ(chinese->getStringNumLines(), 3);
    EXPECT_LT(chinese->getLetter(2)->getPositionX(), cjk) << "the third character opens line two";
    EXPECT_LT(chinese->getLetter(4)->getPositionX(), cjk) << "abc opens line three";
    EXPECT_EQ(chinese->getLetter(6)->getPositionY(), chinese->getLetter(4)->getPositionY());
}

TEST_F(LabelTest, ControlCharactersShapeTheLines) {
    Label* two = ttf("a\nb");
    EXPECT_EQ(two->getStringNumLines(), 2);
    Label* trailing = ttf("a\n");
    EXPECT_EQ(trailing->getStringNumLines(), 2);
    EXPECT_NEAR(trailing->getContentSize().height, two->getContentSize().height, 0.01f);
    // A backspace keeps the pen where it is for the next letter.
    Label* over = ttf("x\bii");
    ASSERT_NE(over->getLetter(2), nullptr);
    EXPECT_FLOAT_EQ(over->getLetter(2)->getPositionX(), over->getLetter(3)->getPositionX());
    EXPECT_EQ(over->getLetter(1), nullptr);
    // A character the font lacks makes no quad and no letter.
    Label* missing = Label::createWithBMFont("cells.fnt", "AZB");
    EXPECT_EQ(missing->getLetter(1), nullptr);
    EXPECT_NE(missing->getLetter(2), nullptr);
    EXPECT_EQ(quads(missing), 2);
    EXPECT_EQ(missing->getLetter(99), nullptr);
    EXPECT_EQ(Label::createWithSystemFont("abc", "DejaVu Sans", 16)->getLetter(0), nullptr);
    EXPECT_EQ(over->getLetter(-1), nullptr);
}

TEST_F(LabelTest, LinesAreOffsetByTheirAlignment) {
    const float w = width("ab");
    const struct {
        gx::TextHAlignment alignment;
        float offset;
    } cases[] = {{gx::TextHAlignment::LEFT, 0},
                 {gx::TextHAlignment::CENTER, (100 - w) / 2},
                 {gx::TextHAlignment::RIGHT, 100 - w}};
    const float left = ttf("ab")->getLetter(0)->getPositionX();
    for (const auto& c : cases) {
        Label* label = ttf("ab");
        label->setDimensions(100, 0);
        label->setHorizontalAlignment(c.alignment);
        EXPECT_NEAR(label->getLetter(0)->getPositionX() - left, c.offset, 0.01f) << int(c.alignment);
    }
}

TEST_F(LabelTest, OverflowModesFitTheBox) {
    // Three lines of 15 points in a box 20 high: the third line is cut away entirely.
    Label* clipped = ttf("a\nb\nc");
    clipped->setLineHeight(15);
    clipped->setDimensions(100, 20);
    EXPECT_EQ(quads(clipped), 2) << "a and the top of b";
    EXPECT_NE(clipped->getLetter(2), nullptr);
    EXPECT_EQ(clipped->getLetter(4), nullptr) << "cut away";

    // CLAMP drops the letters past the width of a label that does not wrap.
    Label* clamped = ttf("abcdefghij");
    clamped->enableWrap(false);
    clamped->setDimensions(width("abcde"), 0);
    clamped->setOverflow(LabelOverflow::CLAMP);
    EXPECT_EQ(quads(clamped), 5);

    // SHRINK lowers the font size until the text fits, and gives the size back for a
    // larger box.
    Label* shrunk = ttf("Several words of text", 30);
    shrunk->setOverflow(LabelOverflow::SHRINK);
    shrunk->setDimensions(120, 40);
    for (int pass = 0; pass < 4; ++pass)
        shrunk->getContentSize(), shrunk->updateContent();
    EXPECT_LT(shrunk->getTTFConfig().fontSize, 30);
    EXPECT_GT(shrunk->getTTFConfig().fontSize, 5);
    EXPECT_EQ(quads(shrunk), 18);
    shrunk->setDimensions(800, 400);
    EXPECT_EQ(shrunk->getTTFConfig().fontSize, 30);

    // RESIZE_HEIGHT grows with the lines.
    Label* grown = ttf("one two three four five six");
    grown->setOverflow(LabelOverflow::RESIZE_HEIGHT);
    grown->setDimensions(80, 10);
    EXPECT_GT(grown->getStringNumLines(), 2);
    EXPECT_GT(grown->getContentSize().height, 2 * 20);
    EXPECT_EQ(grown->getContentSize().width, 80);
}

// SHRINK steps a bitmap font down to the largest whole size at which its lines fit the
// box: 28-point lines of a font declared at S fit a box H high up to S * H / (28 * lines).
// Far above that size the search halves its way there instead of stepping each point, so
// a font declaring 20000000 points ends at once, at the size the one-point steps give.
TEST_F(LabelTest, ShrinkingFindsTheLargestSizeThatFitsInBoundedTime) {
    const struct {
        int declared;
        const char* text;
        float boxHeight;
        float expected;
    } cases[] = {
        {24, "A\nA\nA", 40, 11},           // 3 lines: 11.43
        {1000, "A\nA\nA", 40, 476},        // 476.19, 524 steps below the font's size
        {20000000, "A", 14, 10000000},     // exactly half
        {20000000, "AB\nC\nD", 2, 476190}, // 476190.48
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declared);
        writeText("big.fnt", labeltest::bitmapFont(c.declared));
        Label* label = Label::createWithBMFont("big.fnt", c.text);
        ASSERT_NE(label, nullptr);
        label->setOverflow(LabelOverflow::SHRINK);
        label->setDimensions(100, c.boxHeight);
        for (int pass = 0; pass < 3; ++pass)
            label->getContentSize(), label->updateContent();
        EXPECT_EQ(label->getBMFontSize(), c.expected);
        gx::FontAtlasRegistry::purgeCachedData();
        gx::FontFNT::purgeCachedData();
    }
}

TEST_F(LabelTest, BitmapFontsScaleAndKern) {
    Label* natural = Label::createWithBMFont("cells.fnt", "AC");
    ASSERT_NE(natural, nullptr);
    EXPECT_EQ(natural->getBMFontSize(), 24) << "the size the font file declares";
    EXPECT_EQ(natural->getContentSize().width, 18 + 16);
    EXPECT_EQ(natural->getContentSize().height, 28);
    // A then B kerns by -6.
    Label* kerned = Label::createWithBMFont("cells.fnt", "AB");
    EXPECT_EQ(kerned->getLetter(1)->getPositionX(), natural->getLetter(1)->getPositionX() - 6);

    Label* large = Label::createWithBMFont("cells.fnt", "AC");
    large->setBMFontSize(48);
    EXPECT_EQ(large->getBMFontSize(), 48);
    EXPECT_EQ(large->getContentSize().height, 56);
    EXPECT_EQ(large->getLetter(1)->getScale(), 2);
}
