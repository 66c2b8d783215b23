/*
 * Presses, disables, resizes and clones buttons in a drawn scene and compares their renderers,
 * title label and reported values with what each state should give. The fixture writes a red and a
 * blue image, and the tests build their buttons from these by file name. Highlighting is set
 * directly instead of by touch, and zoom actions are driven by fixed times fed to the action
 * manager through step(). Where a test needs a laid-out or rendered button, drawScene() comes
 * first.
 */
#include "2d/Label.h"
#include "actions/ActionManager.h"
#include "director/Director.h"
#include "ui/Button.h"
#include "ui/Scale9Sprite.h"
#include "LayoutTestSupport.h"

using gx::Rect;
using gx::Size;
using gx::ui::Button;
using uitest::nearRect;

namespace {

::testing::AssertionResult sameSize(const Size& actual, const Size& expected) {
    if (actual.equals(expected))
        return ::testing::AssertionSuccess();
    // Only the actual size is printed, as the expected one already stands in the text of the
    // calling assertion.
    return ::testing::AssertionFailure() << actual.width << " x " << actual.height;
}

// Lets EXPECT_EQ compare two colours channel by channel and print them as plain numbers.
std::vector<int> rgb(const gx::Color3B& color) {
    return {color.r, color.g, color.b};
}

constexpr const char* kButtonDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class ButtonTest : public uitest::LayoutGLTest {
protected:
    void SetUp() override {
        uitest::LayoutGLTest::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function, so it has to be
        // looked for here before the images are written.
        if (HasFatalFailure())
            return;
        // The size of 100 x 40 is what the cap inset and content size tests calculate with; the
        // strong 220 against 30 is what the pixel test tells colours by.
        png("red.png", 100, 40, textest::solid(100, 40, 220, 30, 30, 255));
        png("blue.png", 100, 40, textest::solid(100, 40, 30, 30, 220, 255));
    }
    // Runs the scene's actions by one fixed step.
    void step(float dt) { director->getActionManager()->update(dt); }
};

} // namespace

// With no pressed image to swap in, highlighting scales the normal renderer and the title within
// the call itself, whether or not the pressed action is enabled. That is why no step() stands
// between setHighlighted() and the expectations.
TEST_F(ButtonTest, PressingWithoutAPressedImageZoomsTheNormalImageAndTitleAtOnce) {
    for (bool pressedAction : {false, true}) {
        Button* button = Button::create("red.png");
        button->setPressedActionEnabled(pressedAction);
        button->setTitleText("Go");
        scene->addChild(button);
        director->drawScene();
        button->setHighlighted(true);
        EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.1f) << pressedAction;
        EXPECT_FLOAT_EQ(button->getTitleLabel()->getScaleY(), 1.1f) << pressedAction;
        EXPECT_TRUE(button->getRendererNormal()->isVisible());
        button->setHighlighted(false);
        EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(button->getTitleLabel()->getScaleY(), 1.0f);
    }
}

TEST_F(ButtonTest, APressedImageWithThePressedActionZoomsOverFiftyMilliseconds) {
    Button* button = Button::create("red.png", "blue.png");
    button->setPressedActionEnabled(true);
    button->setTitleText("Go");
    scene->addChild(button);
    director->drawScene();
    button->setHighlighted(true);
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    EXPECT_TRUE(button->getRendererClicked()->isVisible());
    // The hidden normal image is zoomed at once; the pressed one and the title grow.
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.0f);
    // The zero step starts the actions before any time is counted. The 0.025 s after it is then
    // half of the fifty milliseconds, which gives 1 + 0.1 / 2 = 1.05, and the second half
    // completes 1.1.
    step(0.0f);
    step(0.025f);
    EXPECT_NEAR(button->getRendererClicked()->getScaleX(), 1.05f, 1e-4f);
    EXPECT_NEAR(button->getTitleLabel()->getScaleY(), 1.05f, 1e-4f);
    step(0.025f);
    EXPECT_NEAR(button->getRendererClicked()->getScaleX(), 1.1f, 1e-4f);
    // Releasing is not animated: the scales are back at 1 without another step().
    button->setHighlighted(false);
    EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);

    // Without the pressed action nothing scales.
    button->setPressedActionEnabled(false);
    button->setHighlighted(true);
    // Twice the length of the zoom, so an action started by mistake would have finished and would
    // show in the scales.
    step(0.1f);
    EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(button->getTitleLabel()->getScaleX(), 1.0f);
}

// A disabled button without a disabled image greys its normal one: sampled in the middle.
TEST_F(ButtonTest, DisablingWithoutADisabledImageGreysTheNormalImage) {
    Button* button = Button::create("red.png");
    button->setPosition(gx::Vec2(480, 320));
    scene->addChild(button);
    // Draws a new frame and returns the red, green and blue bytes at the button's centre. Scene
    // height 320 becomes row 639 - 320 = 319 of the frame.
    auto middle = [&] {
        director->drawScene();
        const host::Pixels frame = readPixels();
        const std::uint8_t* p = frame.at(480, 639 - 320);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> red = middle();
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 60);

    button->setEnabled(false);
    const std::vector<int> grey = middle();
    // Grey means that the three channels agree to within 2; how bright the grey is stays open.
    EXPECT_NEAR(grey[0], grey[1], 2);
    EXPECT_NEAR(grey[1], grey[2], 2);
    EXPECT_EQ(button->getRendererNormal()->getState(), gx::ui::Scale9Sprite::State::GRAY);

    button->setEnabled(true);
    // Compared exactly with the first sample: enabling has to bring back the same pixels, not just
    // some red.
    EXPECT_EQ(middle(), red);
    EXPECT_EQ(button->getRendererNormal()->getState(), gx::ui::Scale9Sprite::State::NORMAL);
}

TEST_F(ButtonTest, TheTitleFontKindFollowsTheName) {
    // A single 'x' makes no usable font, so the BMFONT kind expected below comes from the file's
    // name, upper-case extension included, and not from its content.
    textest::writeFile(folder.slashed() + "title.FNT", std::vector<unsigned char>{'x'});
    Button* button = Button::create("red.png");
    button->setTitleText("Go");
    EXPECT_EQ(button->getTitleFontType(), Button::FontType::SYSTEM);

    button->setTitleFontName("title.FNT");
    EXPECT_EQ(button->getTitleFontType(), Button::FontType::BMFONT);
    button->setTitleFontName(kButtonDejaVu);
    EXPECT_EQ(button->getTitleFontType(), Button::FontType::TTF);
    EXPECT_EQ(button->getTitleFontName(), kButtonDejaVu);
    // The fraction is dropped, 12.7 to 12, in the button and in its label's font configuration
    // alike.
    button->setTitleFontSize(12.7f);
    EXPECT_EQ(button->getTitleFontSize(), 12.0f);
    EXPECT_EQ(button->getTitleLabel()->getTTFConfig().fontSize, 12.0f);

    // A name that is no font file gives a system font, and the size of 12 set under the TTF font
    // is carried over to it.
    button->setTitleFontName("No Such Face");
    EXPECT_EQ(button->getTitleFontType(), Button::FontType::SYSTEM);
    EXPECT_EQ(button->getTitleFontName(), "No Such Face");
    EXPECT_EQ(button->getTitleLabel()->getSystemFontSize(), 12.0f);
}

TEST_F(ButtonTest, TitleGettersWithoutALabelAndAnEmptyTitleMakesNone) {
    Button* button = Button::create("red.png");
    // An empty title creates no label, so the getters answer with defaults: no text, white and
    // size 10. Setting a colour further down does create the label.
    button->setTitleText("");
    EXPECT_EQ(button->getTitleLabel(), nullptr);
    EXPECT_EQ(button->getTitleText(), "");
    EXPECT_EQ(rgb(button->getTitleColor()), rgb(gx::Color3B(255, 255, 255)));
    EXPECT_EQ(button->getTitleFontSize(), 10.0f);

    button->setTitleColor(gx::Color3B(10, 20, 30));
    ASSERT_NE(button->getTitleLabel(), nullptr);
    EXPECT_EQ(rgb(button->getTitleColor()), rgb(gx::Color3B(10, 20, 30)));
}

TEST_F(ButtonTest, CapInsetsAreRestrictedToTheirStatesImage) {
    Button* button = Button::create("red.png");
    // A width of 200 does not fit into the image's 100, so the inset falls back to one column in
    // the middle, x = 100 / 2 = 50. The height of 10 fits into 40 and is kept.
    button->setCapInsets(Rect(0, 0, 200, 10));
    EXPECT_TRUE(nearRect(button->getCapInsetsNormalRenderer(), Rect(50, 0, 1, 10)));
    // No pressed image: a zero-size texture.
    EXPECT_TRUE(nearRect(button->getCapInsetsPressedRenderer(), Rect(0, 0, 0, 0)));
}

TEST_F(ButtonTest, SizesFollowTheImageUntilScaleNineKeepsTheGivenSize) {
    Button* button = Button::create("red.png");
    scene->addChild(button);
    EXPECT_TRUE(sameSize(button->getContentSize(), Size(100, 40)));
    button->setScale9Enabled(true);
    button->setContentSize(Size(300, 60));
    button->ignoreContentAdaptWithSize(true); // dropped while sliced
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(sameSize(button->getContentSize(), Size(300, 60)));
    director->drawScene();
    EXPECT_TRUE(sameSize(button->getRendererNormal()->getContentSize(), Size(300, 60)));

    // Back to one quad: the button adapts to its image again.
    button->setScale9Enabled(false);
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(sameSize(button->getContentSize(), Size(100, 40)));
}

// An image that cannot be loaded still counts as loaded: pressing shows the pressed
// renderer's fallback rather than zooming the normal image.
TEST_F(ButtonTest, AnUnloadableImageStillMarksItsStateLoaded) {
    Button* button = Button::create("red.png", "missing.png");
    EXPECT_EQ(button->getPressedFile().file, "missing.png");
    button->setHighlighted(true);
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    EXPECT_TRUE(button->getRendererClicked()->isVisible());

    // Without its pressed file the button zooms its normal image again. The highlight goes off and
    // on so that the press is worked out afresh.
    button->resetPressedRender();
    EXPECT_EQ(button->getPressedFile().file, "");
    button->setHighlighted(false);
    button->setHighlighted(true);
    EXPECT_TRUE(button->getRendererNormal()->isVisible());
}

TEST_F(ButtonTest, AClonedButtonKeepsImagesTitleAndZoom) {
    Button* button = Button::create("red.png", "blue.png");
    button->setTitleFontName(kButtonDejaVu);
    button->setTitleText("Go");
    button->setTitleFontSize(18);
    button->setTitleColor(gx::Color3B(1, 2, 3));
    // Zoom, title size and title colour all differ from the defaults seen in the tests above (0.1,
    // 10 and white), so a clone that merely kept its defaults would fail.
    button->setZoomScale(0.3f);
    button->setPressedActionEnabled(true);
    auto* copy = dynamic_cast<Button*>(button->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "Button");
    EXPECT_EQ(copy->getNormalFile().file, "red.png");
    EXPECT_EQ(copy->getPressedFile().file, "blue.png");
    EXPECT_TRUE(sameSize(copy->getNormalTextureSize(), Size(100, 40)));
    EXPECT_EQ(copy->getTitleText(), "Go");
    EXPECT_EQ(copy->getTitleFontName(), kButtonDejaVu);
    EXPECT_EQ(copy->getTitleFontSize(), 18.0f);
    EXPECT_EQ(rgb(copy->getTitleColor()), rgb(gx::Color3B(1, 2, 3)));
    EXPECT_FLOAT_EQ(copy->getZoomScale(), 0.3f);
}
