/*
 * Taps and drags check boxes through the host's touch input and checks their sprites, their
 * selection and the callbacks they send. The fixture writes five small images, and box() makes an
 * 80 x 80 box whose four kinds of listener append to one shared list. A test reads that list with
 * take() and so compares both which callbacks came and in what order. Sizes are fitted when a
 * frame runs, so a frame precedes the checks of scales and positions.
 */
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "ui/CheckBox.h"
#include "ChoiceTestSupport.h"

using gx::ui::CheckBox;
using gx::ui::Widget;
using uitest::Phases;

namespace {

class CheckBoxTest : public uitest::ChoiceWidgetTest {
protected:
    void SetUp() override {
        uitest::ChoiceWidgetTest::SetUp();
        if (HasFatalFailure())
            return;
        // Backgrounds are 40 x 40 and crosses 20 x 20. Fitted to an 80 x 80 box, a background gets
        // the scale 80 / 40 = 2 and a cross 80 / 20 = 4.
        image("box.png", 40, 40, 200, 200, 200);
        image("box_pressed.png", 40, 40, 90, 90, 90);
        image("cross.png", 20, 20, 20, 160, 40);
        image("box_disabled.png", 40, 40, 120, 120, 120);
        image("cross_disabled.png", 20, 20, 60, 60, 60);
    }

    // An 80 x 80 box centred at (480, 320) whose callbacks all write to `phases`.
    CheckBox* box(const std::string& pressed = "", const std::string& backDisabled = "",
                  const std::string& crossDisabled = "") {
        CheckBox* checkBox = CheckBox::create("box.png", pressed, "cross.png", backDisabled, crossDisabled);
        // Otherwise the box would take its background's own 40 x 40, as the `natural` box in a
        // later test does.
        checkBox->ignoreContentAdaptWithSize(false);
        checkBox->setContentSize(gx::Size(80, 80));
        checkBox->setPosition(gx::Vec2(480, 320));
        // Each listener puts its own word in front, so a single list shows the order across all
        // four. They capture the fixture and not the box, which lets a clone's copies write to the
        // same list.
        checkBox->addTouchEventListener([this](gx::Ref*, Widget::TouchEventType type) {
            phases.push_back(std::string("touch ") + uitest::phaseName(type));
        });
        checkBox->addClickEventListener([this](gx::Ref*) { phases.push_back("click"); });
        checkBox->addEventListener([this](gx::Ref*, CheckBox::EventType type) {
            phases.push_back("box " + std::to_string(static_cast<int>(type)));
        });
        checkBox->addWidgetEventCallback(
            [this](gx::Ref*, int code) { phases.push_back("widget " + std::to_string(code)); });
        scene->addChild(checkBox);
        // Fits the images, so that the caller can read scales and tap straight away.
        frame();
        return checkBox;
    }
};

} // namespace

TEST_F(CheckBoxTest, PressingGrowsBackgroundAndCrossByTheAddedZoomAndAReleaseInsideToggles) {
    CheckBox* checkBox = box();
    gx::Sprite* background = checkBox->getRendererBackground();
    gx::Sprite* cross = checkBox->getRendererFrontCross();
    EXPECT_FLOAT_EQ(background->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(cross->getScaleY(), 4.0f);
    EXPECT_FALSE(checkBox->isSelected());
    EXPECT_FALSE(cross->isVisible());

    began(480, 320);
    // Added to the fitted scale, not multiplied: 2 + 0.1, and the cross the same.
    EXPECT_FLOAT_EQ(background->getScaleX(), 2.1f);
    EXPECT_FLOAT_EQ(background->getScaleY(), 2.1f);
    // The cross had a fitted scale of 4, yet while pressed it takes the same value as the
    // background.
    EXPECT_FLOAT_EQ(cross->getScaleX(), 2.1f);
    ended(480, 320);
    EXPECT_FLOAT_EQ(background->getScaleX(), 2.0f);
    EXPECT_TRUE(checkBox->isSelected());
    EXPECT_TRUE(cross->isVisible());
    // The touch and click listeners run before the box's own event. Event 0 reports that the box
    // became selected; the next tap brings 1 for unselected.
    EXPECT_EQ(take(), Phases({"touch began", "touch ended", "click", "box 0", "widget 0"}));

    // Off centre but still inside: the box spans 440 to 520 across and 280 to 360 up.
    tap(470, 300);
    EXPECT_FALSE(checkBox->isSelected());
    EXPECT_EQ(take(), Phases({"touch began", "touch ended", "click", "box 1", "widget 1"}));

    // Dragged off before the release: a cancel, no toggle.
    began(480, 320);
    // The right edge is at 520, so 700 is well outside, and the release arrives as a cancel.
    moved(700, 320);
    ended(700, 320);
    EXPECT_FALSE(checkBox->isSelected());
    EXPECT_EQ(take(), Phases({"touch began", "touch moved", "touch cancelled"}));

    // A pressed image is shown instead of the zoom; one that cannot be loaded counts too,
    // as the name alone decides.
    for (const char* pressed : {"box_pressed.png", "missing.png"}) {
        SCOPED_TRACE(pressed);
        CheckBox* withPressed = box(pressed);
        // Moved away from the first box, which still stands at (480, 320), so that the touches at
        // x = 200 reach this one alone.
        withPressed->setPosition(gx::Vec2(200, 320));
        frame();
        began(200, 320);
        EXPECT_FALSE(withPressed->getRendererBackground()->isVisible());
        EXPECT_TRUE(withPressed->getRendererBackgroundSelected()->isVisible());
        EXPECT_FLOAT_EQ(withPressed->getRendererBackground()->getScaleX(), 2.0f);
        ended(200, 320);
        EXPECT_TRUE(withPressed->getRendererBackground()->isVisible());
        EXPECT_FALSE(withPressed->getRendererBackgroundSelected()->isVisible());
        // The next round puts its box in the same place.
        withPressed->removeFromParent();
    }
}

// Goes through the four combinations of disabled images. Only when both are given is the
// background swapped for its disabled image; with one or none the normal background stays and is
// discoloured together with the cross.
TEST_F(CheckBoxTest, TheDisabledLookFollowsWhichDisabledImagesAreLoaded) {
    struct Case {
        const char* backDisabled;
        const char* crossDisabled;
        bool disabledImages; // both given: shown instead of grey
    };
    const Case cases[] = {{"box_disabled.png", "cross_disabled.png", true},
                          {"box_disabled.png", "", false},
                          {"", "cross_disabled.png", false},
                          {"", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.backDisabled) + " / " + c.crossDisabled);
        CheckBox* checkBox = box("", c.backDisabled, c.crossDisabled);
        checkBox->setEnabled(false);
        // Selected while disabled: the disabled cross shows, the cross keeps its visibility.
        checkBox->setSelected(true);
        EXPECT_TRUE(checkBox->getRendererFrontCrossDisabled()->isVisible());
        EXPECT_FALSE(checkBox->getRendererFrontCross()->isVisible());
        EXPECT_EQ(checkBox->getRendererBackground()->isVisible(), !c.disabledImages);
        EXPECT_EQ(checkBox->getRendererBackgroundDisabled()->isVisible(), c.disabledImages);
        EXPECT_EQ(checkBox->getRendererBackground()->isDiscolored(), !c.disabledImages);
        EXPECT_EQ(checkBox->getRendererFrontCross()->isDiscolored(), !c.disabledImages);
        // A disabled box takes no tap.
        tap(480, 320);
        // Not even the plain touch listener hears the tap, so the list is empty and not just
        // without a toggle.
        EXPECT_TRUE(take().empty());

        // The selection made while disabled was kept, and now shows through the normal cross.
        checkBox->setEnabled(true);
        EXPECT_TRUE(checkBox->getRendererFrontCross()->isVisible());
        EXPECT_FALSE(checkBox->getRendererFrontCrossDisabled()->isVisible());
        EXPECT_FALSE(checkBox->getRendererBackground()->isDiscolored());
        checkBox->removeFromParent();
    }
}

TEST_F(CheckBoxTest, AnEmptyBackgroundKeepsScaleOneWhereItIsAndIgnoredSizeCentresAtScaleOne) {
    // No background loaded: its sprite is empty.
    CheckBox* empty = CheckBox::create();
    empty->loadTextureFrontCross("cross.png");
    empty->ignoreContentAdaptWithSize(false);
    // For the 20 x 20 cross this gives a horizontal scale of 100 / 20 = 5 and a centre at (50,
    // 30).
    empty->setContentSize(gx::Size(100, 60));
    scene->addChild(empty);
    frame();
    EXPECT_FLOAT_EQ(empty->getRendererBackground()->getScaleX(), 1.0f);
    EXPECT_TRUE(uitest::near(empty->getRendererBackground()->getPosition(), gx::Vec2(0, 0)));
    // The cross has an image: fitted and centred.
    EXPECT_FLOAT_EQ(empty->getRendererFrontCross()->getScaleX(), 5.0f);
    EXPECT_TRUE(uitest::near(empty->getRendererFrontCross()->getPosition(), gx::Vec2(50, 30)));

    // Keeps following its image: the box is 40 wide, and the unscaled cross sits at 40 / 2 = 20.
    CheckBox* natural = CheckBox::create("box.png", "cross.png");
    scene->addChild(natural);
    frame();
    EXPECT_EQ(natural->getContentSize().width, 40.0f);
    EXPECT_FLOAT_EQ(natural->getRendererFrontCross()->getScaleX(), 1.0f);
    EXPECT_TRUE(uitest::near(natural->getRendererFrontCross()->getPosition(), gx::Vec2(20, 20)));
}

TEST_F(CheckBoxTest, FilesAndCloneCarryTheSelectionButNotTheFileNames) {
    CheckBox* checkBox = box();
    EXPECT_EQ(checkBox->getBackNormalFile().file, "box.png");
    EXPECT_EQ(checkBox->getCrossNormalFile().file, "cross.png");
    EXPECT_EQ(checkBox->getBackPressedFile().file, "");
    EXPECT_EQ(checkBox->getDescription(), "CheckBox");

    checkBox->setSelected(true);
    checkBox->setZoomScale(0.5f);
    auto* copy = dynamic_cast<CheckBox*>(checkBox->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSelected());
    EXPECT_FLOAT_EQ(copy->getZoomScale(), 0.5f);
    // The clone has the image, as the width of 40 shows, but reports no file for it, so a clone
    // cannot be asked where its images came from.
    EXPECT_EQ(copy->getBackNormalFile().file, "");
    EXPECT_EQ(copy->getRendererBackground()->getContentSize().width, 40.0f);
    copy->setPosition(gx::Vec2(200, 200));
    scene->addChild(copy);
    frame();
    // Empties the list, leaving only the clone's tap to compare.
    take();
    // The callbacks came along.
    tap(200, 200);
    // The clone took over the selected state, so its first tap unselects it and sends 1.
    EXPECT_EQ(take(), Phases({"touch began", "touch ended", "click", "box 1", "widget 1"}));
}
