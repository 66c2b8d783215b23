/*
 * Checks the underline and strikethrough of TTF labels in two ways: by probing pixels of a
 * rendered frame, and by reading the label's own state after effects are switched on or off.
 * Labels get their lines either from the flags in a TTFConfig at creation or from enable calls
 * afterwards. The state checks go through the node that getUnderlineNode returns, the label's
 * child count and its strikethrough flag, which do not always change together.
 */
#include "2d/DrawNode.h"
#include "2d/Label.h"
#include "2d/TTFConfig.h"
#include "engine/2d/LabelTestSupport.h"
#include "support/GoldenImage.h"

using gx::Label;
using gx::LabelEffectType;
using labeltest::kDejaVu;

namespace {

// The anchor at (0, 0) makes the given position the label's bottom left corner, so the pixel
// probes can reuse the same numbers as the label's left and bottom edges.
Label* placed(gx::Scene* scene, Label* label, float x, float y) {
    label->setAnchorPoint(gx::Vec2(0, 0));
    label->setPosition(x, y);
    scene->addChild(label);
    return label;
}

gx::TTFConfig config(float size, bool underline, bool strikethrough) {
    gx::TTFConfig c;
    c.fontFilePath = kDejaVu;
    c.fontSize = size;
    c.underline = underline;
    c.strikethrough = strikethrough;
    return c;
}

} // namespace

using LabelUnderlineTest = LabelGLTest;

TEST_F(LabelUnderlineTest, LinesUnderAndThroughEachTextLine) {
    gx::Scene* scene = gx::Scene::create();
    Label* under = placed(scene, Label::createWithTTF(config(32, true, false), "Underlined"), 40, 520);
    Label* struck = placed(scene, Label::createWithTTF(config(32, false, true), "Struck\nthrough"), 40, 340);
    Label* red = placed(scene, Label::createWithTTF("Red line", kDejaVu, 32), 480, 520);
    red->enableUnderline();
    red->setColor(gx::Color3B(255, 0, 0));
    Label* centred = placed(scene, Label::createWithTTF("A centred\nsecond line", kDejaVu, 28), 480, 300);
    centred->setDimensions(320, 0);
    centred->setHorizontalAlignment(gx::TextHAlignment::CENTER);
    centred->enableStrikethrough();
    ASSERT_NE(under->getUnderlineNode(), nullptr);
    ASSERT_NE(struck->getUnderlineNode(), nullptr);
    EXPECT_TRUE(struck->isStrikethroughEnabled());

    const host::Pixels frame = draw(scene);
    EXPECT_TRUE(testsupport::matchesGolden(frame, "labels/underline", {2, 60}));

    // The underline runs along the label's bottom edge across the whole text width.
    const gx::Size underSize = under->getContentSize();
    // The fractions stay just inside both ends of the line. For a width of 160 the probes fall at
    // x = 48, 120 and 192.
    for (float fraction : {0.05f, 0.5f, 0.95f})
        EXPECT_FALSE(isBackground(frame, 40 + int(underSize.width * fraction), 520)) << fraction;
    // The red label's line is drawn in its displayed colour.
    const std::uint8_t* p = pixel(frame, 480 + int(red->getContentSize().width / 2), 520);
    EXPECT_GT(p[0], 200);
    // The green limit is what catches a line left in the default white, which would pass the red
    // check.
    EXPECT_LT(p[1], 60);
    // A struck two-line label has a line at the middle of each text line, none at the bottom.
    const gx::Size struckSize = struck->getContentSize();
    // Both text lines share the content height equally, and y grows upwards from the label's
    // bottom. With a height of 80, lineHeight is 40 and the probes land at y = 360 and y = 400.
    const float lineHeight = struckSize.height / 2;
    EXPECT_FALSE(isBackground(frame, 42, 340 + int(lineHeight / 2)));
    EXPECT_FALSE(isBackground(frame, 42, 340 + int(lineHeight * 1.5f)));
    EXPECT_TRUE(isBackground(frame, 42, 340));
}

TEST_F(LabelUnderlineTest, DisablingRemovesTheDrawNode) {
    // The node and the flag are listed apart because they can differ: disabling UNDERLINE takes
    // the node away but leaves the strikethrough flag set, while BOLD leaves both alone.
    const struct {
        LabelEffectType disabled;
        bool nodeLeft;
        bool strikethroughLeft;
    } cases[] = {
        {LabelEffectType::UNDERLINE, false, true},
        {LabelEffectType::STRIKETHROUGH, false, false},
        {LabelEffectType::ALL, false, false},
        {LabelEffectType::BOLD, true, true},
    };
    for (const auto& c : cases) {
        Label* label = Label::createWithTTF("Text", kDejaVu, 20);
        label->enableStrikethrough();
        label->enableStrikethrough(); // once: still one node
        EXPECT_EQ(label->getChildrenCount(), 1);
        label->disableEffect(c.disabled);
        EXPECT_EQ(label->getUnderlineNode() != nullptr, c.nodeLeft) << int(c.disabled);
        EXPECT_EQ(label->isStrikethroughEnabled(), c.strikethroughLeft) << int(c.disabled);
        // The line node is the label's sole child here, so the count shows that it was detached
        // and not merely forgotten by the getter.
        EXPECT_EQ(label->getChildrenCount(), c.nodeLeft ? 1 : 0) << int(c.disabled);
        // A later rebuild must not reach a removed node.
        label->setString("Other");
        // No frame is drawn in this test, so the rebuild is asked for directly.
        label->updateContent();
    }
}

TEST_F(LabelUnderlineTest, ResettingTheFontDropsTheLines) {
    Label* label = Label::createWithTTF(config(20, true, true), "Text");
    ASSERT_NE(label->getUnderlineNode(), nullptr);
    gx::TTFConfig missing;
    missing.fontFilePath = "missing.ttf";
    // The load fails, yet the label does not fall back to its earlier decoration: the node, the
    // flag and the child are gone even though the call returns false.
    EXPECT_FALSE(label->setTTFConfig(missing));
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
    EXPECT_FALSE(label->isStrikethroughEnabled());
    EXPECT_EQ(label->getChildrenCount(), 0);
}
