/*
 * Checks the text and image widgets against the renderer inside them: font, size, scale, string
 * and texture part are set on the widget and read back from the label or sprite that
 * getVirtualRenderer() returns. Tests that load an image write it with png() first and make the
 * widget from that file name afterwards. Where a widget of fixed size passes its size on to the
 * renderer, the scene is drawn before the result is read. The last test makes the widgets by name
 * through the object factory.
 */
#include "2d/FontAtlas.h"
#include "2d/Label.h"
#include "base/ObjectFactory.h"
#include "ui/ImageView.h"
#include "ui/Scale9Sprite.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "LayoutTestSupport.h"

using gx::Rect;
using gx::Size;
using gx::ui::ImageView;
using gx::ui::Text;
using gx::ui::TextAtlas;
using gx::ui::TextBMFont;
using uitest::nearRect;

namespace {

// The file has to exist at this path on the machine that runs the tests. A name that is no font
// file counts as a system font, so without it the TrueType checks would fail.
constexpr const char* kTextDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

::testing::AssertionResult sizeIs(const Size& actual, const Size& expected) {
    if (actual.equals(expected))
        return ::testing::AssertionSuccess();
    // Puts the actual size into the message, since EXPECT_TRUE on its own would say only that the
    // value was false.
    return ::testing::AssertionFailure() << actual.width << " x " << actual.height;
}

using TextWidgetTest = uitest::LayoutGLTest;

} // namespace

TEST_F(TextWidgetTest, ANewTextIsASystemFontLabel) {
    Text* text = Text::create();
    EXPECT_EQ(text->getDescription(), "Label");
    EXPECT_EQ(text->getFontName(), "Thonburi");
    EXPECT_EQ(text->getFontSize(), 10.0f);
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_FALSE(text->isTouchEnabled());
}

TEST_F(TextWidgetTest, AnExistingFontFileMakesTheTextTrueTypeAndAnUnknownNameASystemFontAgain) {
    Text* text = Text::create("Hello", "DejaVu Sans", 18);
    text->setFontName(kTextDejaVu);
    EXPECT_EQ(text->getType(), Text::Type::TTF);
    auto* label = static_cast<gx::Label*>(text->getVirtualRenderer());
    EXPECT_EQ(label->getTTFConfig().fontFilePath, kTextDejaVu);
    // The size given at creation, when the text still had a system font, survives the change to a
    // font file.
    EXPECT_EQ(label->getTTFConfig().fontSize, 18.0f);
    // The widget's size follows the label's.
    EXPECT_TRUE(sizeIs(text->getContentSize(), label->getContentSize()));
    EXPECT_GT(text->getContentSize().width, 0.0f);

    text->setFontName("No Such Face");
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    // The label pointer taken before the change is used again here, so changing the font must
    // rework the same label and not put a new one in its place.
    EXPECT_EQ(label->getSystemFontName(), "No Such Face");

    // Glow needs a TrueType face: a system font shows none.
    text->enableGlow(gx::Color4B(255, 0, 0, 255));
    EXPECT_EQ(text->getLabelEffectType(), gx::LabelEffectType::NORMAL);
}

TEST_F(TextWidgetTest, PressingATextWithScaleChangeEnlargesItsLabel) {
    Text* text = Text::create("Tap", kTextDejaVu, 20);
    auto* label = text->getVirtualRenderer();
    text->setTouchEnabled(true);
    text->setHighlighted(true);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.0f); // scale change off
    // The highlight is taken off before the option changes, so that the next setHighlighted(true)
    // is a real change of look and not a repeat.
    text->setHighlighted(false);
    text->setTouchScaleChangeEnabled(true);
    text->setHighlighted(true);
    // The press takes the label from 1 to 1.5 on both axes. The scale is read from the label,
    // because that is the node being enlarged.
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 1.5f);
    text->setHighlighted(false);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.0f);
}

TEST_F(TextWidgetTest, TheTextAreaOfATextThatAdaptsToItsContentLeavesTheCustomSize) {
    Text* text = Text::create("Area", kTextDejaVu, 20);
    text->setTextAreaSize(Size(200, 50));
    EXPECT_TRUE(sizeIs(text->getTextAreaSize(), Size(200, 50)));
    // The content follows the label, which now has the area's size.
    EXPECT_TRUE(sizeIs(text->getContentSize(), Size(200, 50)));

    // A text of a given size takes the area as its size and scales its label into it.
    text->ignoreContentAdaptWithSize(false);
    text->setTextAreaSize(Size(100, 100));
    EXPECT_TRUE(sizeIs(text->getCustomSize(), Size(100, 100)));
    scene->addChild(text);
    director->drawScene();
    // The expected scale is the widget's width over the label's. The label was given the same area
    // of 100, so the factor is 1 and the letters are not stretched.
    EXPECT_FLOAT_EQ(text->getVirtualRenderer()->getScaleX(), 100.0f / 100.0f);
}

// A 16 x 4 grid of 8 x 8 cells: with an empty start string the map starts at code 0, so
// code 1 has a cell and code 64 has none.
TEST_F(TextWidgetTest, ATextAtlasWithAnEmptyStartStringStartsAtCodeZero) {
    // 128 / 8 columns by 32 / 8 rows make 64 cells. Counted from 0 the last one is 63, so code 64
    // is the first without a cell.
    png("digits.png", 128, 32, textest::solid(128, 32, 255, 255, 255, 255));
    TextAtlas* atlas = TextAtlas::create("\x01\x02", "digits.png", 8, 8, "");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getDescription(), "TextAtlas");
    EXPECT_EQ(atlas->getRenderFile().file, "digits.png");
    EXPECT_EQ(atlas->getStringLength(), 2);
    auto* label = static_cast<gx::Label*>(atlas->getVirtualRenderer());
    // ASSERT and not EXPECT, because the test has to stop here: the lines below call through this
    // pointer.
    ASSERT_NE(label->getFontAtlas(), nullptr);
    gx::LetterDefinition letter;
    EXPECT_TRUE(label->getFontAtlas()->getLetterDefinitionForChar(U'\x01', letter));
    EXPECT_FALSE(label->getFontAtlas()->getLetterDefinitionForChar(U'\x40', letter));
    EXPECT_TRUE(sizeIs(atlas->getContentSize(), label->getContentSize()));
    EXPECT_TRUE(uitest::near(label->getAnchorPoint(), gx::Vec2(0.5f, 0.5f)));
}

TEST_F(TextWidgetTest, ResettingATextBMFontLeavesAnEmptyLabelButKeepsTheString) {
    // A font file that cannot be found still gives a widget, which remembers the file name and the
    // string.
    TextBMFont* text = TextBMFont::create("AV", "missing.fnt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getRenderFile().file, "missing.fnt");
    // Kept only to be compared with the new label. It must not be read through after the reset,
    // which may have released the old one.
    gx::Node* before = text->getVirtualRenderer();
    text->resetRender();
    auto* label = static_cast<gx::Label*>(text->getVirtualRenderer());
    EXPECT_NE(label, before);
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(text->getString(), "AV");

    // The clone is made while the label is empty, so its string and file can only come from what
    // the widget itself keeps.
    auto* copy = dynamic_cast<TextBMFont*>(text->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "AV");
    EXPECT_EQ(copy->getRenderFile().file, "missing.fnt");
}

TEST_F(TextWidgetTest, AnImageViewTakesItsImagesSizeAndStretchesItToItsOwn) {
    png("wide.png", 64, 32, uitest::borderedImage(64, 32, 2));
    ImageView* view = ImageView::create("wide.png");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getDescription(), "ImageView");
    EXPECT_TRUE(sizeIs(view->getContentSize(), Size(64, 32)));
    EXPECT_EQ(view->getRenderFile().file, "wide.png");

    // Insets wider than the image: half its width, one point wide.
    view->setCapInsets(Rect(0, 4, 100, 8));
    // Width 100 exceeds the image's 64, so x becomes 64 / 2 = 32 and the width 1. Height 8 fits
    // into 32, so y and height stay as given.
    EXPECT_TRUE(nearRect(view->getCapInsets(), Rect(32, 4, 1, 8)));

    view->setScale9Enabled(true);
    view->setContentSize(Size(200, 100));
    view->ignoreContentAdaptWithSize(true); // dropped while sliced
    scene->addChild(view);
    director->drawScene();
    auto* image = static_cast<gx::ui::Scale9Sprite*>(view->getVirtualRenderer());
    // This size also shows that the adapt call was dropped: had it counted, the view would have
    // gone back to the image's 64 x 32.
    EXPECT_TRUE(sizeIs(image->getContentSize(), Size(200, 100)));
    EXPECT_TRUE(image->isScale9Enabled());

    // A part of the texture only without slicing; the widget keeps its size either way.
    view->setTextureRect(Rect(0, 0, 16, 16));
    EXPECT_TRUE(sizeIs(image->getTextureRect().size, Size(64, 32)));
    view->setScale9Enabled(false);
    view->setTextureRect(Rect(0, 0, 16, 16));
    // The sprite pointer dates from before slicing was turned off, so the switch must keep the
    // same renderer.
    EXPECT_TRUE(sizeIs(image->getTextureRect().size, Size(16, 16)));
    EXPECT_TRUE(sizeIs(view->getVirtualRendererSize(), Size(64, 32)));
}

// Each widget's creator is registered under its class name; the text's description is
// "Label".
TEST_F(TextWidgetTest, TheObjectFactoryMakesEachWidgetByName) {
    // The name is the key looked up in the factory, the description what the made object must
    // answer. A newly registered widget needs a row here to be covered.
    const struct {
        const char* name;
        const char* description;
    } cases[] = {{"Button", "Button"},         {"Text", "Label"},          {"TextAtlas", "TextAtlas"},
                 {"TextBMFont", "TextBMFont"}, {"ImageView", "ImageView"}, {"TextField", "TextField"}};
    for (const auto& c : cases) {
        const gx::ObjectFactory::TInfo* info = gx::ObjectFactory::getInstance()->getTypeInfo(c.name);
        ASSERT_NE(info, nullptr) << c.name;
        auto* widget = dynamic_cast<gx::ui::Widget*>(info->_fun());
        // An ASSERT inside the loop ends the whole test, so the rows after a failing one are not
        // tried. The message names the row that failed.
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->getDescription(), c.description);
    }
}
