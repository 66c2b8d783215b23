/*
 * Checks how a progress bar turns its percent into drawn width: without scale nine the renderer's
 * texture rect is cut, with it the renderer's content size is stretched. The fixture provides a
 * 200 x 20 image, and the width checks read the inner sprite, since the bar's own size doesn't
 * follow the percent. A last test asks the object factory for four widgets by name and checks the
 * type of each result.
 */
#include <string>

#include "base/ObjectFactory.h"
#include "ui/CheckBox.h"
#include "ui/LoadingBar.h"
#include "ui/RadioButton.h"
#include "ui/Scale9Sprite.h"
#include "ui/Slider.h"
#include "ChoiceTestSupport.h"

using gx::ui::LoadingBar;

namespace {

class LoadingBarTest : public uitest::ChoiceWidgetTest {
protected:
    void SetUp() override {
        uitest::ChoiceWidgetTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the image is made.
        if (HasFatalFailure())
            return;
        image("fill.png", 200, 20, 40, 200, 40);
    }

    static gx::ui::Scale9Sprite* renderer(LoadingBar* bar) {
        return dynamic_cast<gx::ui::Scale9Sprite*>(bar->getVirtualRenderer());
    }
};

} // namespace

TEST_F(LoadingBarTest, WithoutScaleNineThePercentCutsTheImage) {
    LoadingBar* bar = LoadingBar::create();
    EXPECT_EQ(bar->getPercent(), 100.0f);
    EXPECT_EQ(bar->getDescription(), "LoadingBar");

    bar = LoadingBar::create("fill.png", 40);
    scene->addChild(bar);
    frame();
    // 40 percent of the 200 wide image is 80; the height is not cut.
    EXPECT_FLOAT_EQ(renderer(bar)->getTextureRect().size.width, 80.0f);
    EXPECT_FLOAT_EQ(renderer(bar)->getTextureRect().size.height, 20.0f);
    EXPECT_EQ(bar->getContentSize().width, 200.0f);

    struct Case {
        float set, percent;
    };
    // Out-of-range values are clamped, 150 to 100 and -5 to 0, while fractions survive: 0.5
    // percent gives a rect 1 wide.
    for (const Case& c : {Case{150, 100}, Case{-5, 0}, Case{0.5f, 0.5f}, Case{75, 75}}) {
        bar->setPercent(c.set);
        EXPECT_EQ(bar->getPercent(), c.percent) << c.set;
        EXPECT_FLOAT_EQ(renderer(bar)->getTextureRect().size.width, 2.0f * c.percent) << c.set;
    }

    // The same percent again leaves the image alone.
    bar->setPercent(40);
    // A planted width of 10 serves as a marker: had the repeated 40 been applied again, the rect
    // would be back at 80.
    renderer(bar)->setTextureRect(gx::Rect(0, 0, 10, 20));
    bar->setPercent(40);
    EXPECT_FLOAT_EQ(renderer(bar)->getTextureRect().size.width, 10.0f);

    // From the right: mirrored and pinned to the right edge.
    bar->setPercent(50);
    bar->setDirection(LoadingBar::Direction::RIGHT);
    EXPECT_TRUE(renderer(bar)->isFlippedX());
    EXPECT_TRUE(uitest::near(renderer(bar)->getAnchorPoint(), gx::Vec2(1, 0.5f)));
    EXPECT_TRUE(uitest::near(renderer(bar)->getPosition(), gx::Vec2(200, 10)));
    bar->setDirection(LoadingBar::Direction::LEFT);
    EXPECT_FALSE(renderer(bar)->isFlippedX());
    EXPECT_TRUE(uitest::near(renderer(bar)->getPosition(), gx::Vec2(0, 10)));
}

TEST_F(LoadingBarTest, WithScaleNineTheImageIsStretchedToThePercentOfTheWidth) {
    LoadingBar* bar = LoadingBar::create("fill.png", 40);
    bar->setScale9Enabled(true);
    bar->setContentSize(gx::Size(300, 30));
    scene->addChild(bar);
    frame();
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize());
    // The percent now applies to the size set on the bar, not to the image: 40 percent of 300 is
    // 120.
    EXPECT_FLOAT_EQ(renderer(bar)->getContentSize().width, 120.0f);
    EXPECT_FLOAT_EQ(renderer(bar)->getContentSize().height, 30.0f);

    // Moved and re-anchored to the right edge, not mirrored: a slice stretches from its anchor.
    bar->setDirection(LoadingBar::Direction::RIGHT);
    EXPECT_FALSE(renderer(bar)->isFlippedX());
    EXPECT_TRUE(uitest::near(renderer(bar)->getAnchorPoint(), gx::Vec2(1, 0.5f)));
    EXPECT_TRUE(uitest::near(renderer(bar)->getPosition(), gx::Vec2(300, 15)));

    // Empty names change nothing; the copy keeps percent, direction and look.
    bar->loadTexture("");
    EXPECT_EQ(bar->getRenderFile().file, "fill.png");
    auto* copy = dynamic_cast<LoadingBar*>(bar->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPercent(), 40.0f);
    EXPECT_EQ(copy->getDirection(), LoadingBar::Direction::RIGHT);
    EXPECT_TRUE(copy->isScale9Enabled());
    scene->addChild(copy);
    frame();
    // The same 120 shows that the copy took over the 300 wide content size as well as the percent.
    EXPECT_FLOAT_EQ(renderer(copy)->getContentSize().width, 120.0f);
}

TEST_F(LoadingBarTest, TheFactoryMakesEachChoiceWidgetByItsName) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        bool (*isIt)(gx::Ref*);
    };
    const Case cases[] = {
        {"CheckBox", [](gx::Ref* made) { return dynamic_cast<gx::ui::CheckBox*>(made) != nullptr; }},
        {"RadioButton", [](gx::Ref* made) { return dynamic_cast<gx::ui::RadioButton*>(made) != nullptr; }},
        {"Slider", [](gx::Ref* made) { return dynamic_cast<gx::ui::Slider*>(made) != nullptr; }},
        {"LoadingBar", [](gx::Ref* made) { return dynamic_cast<LoadingBar*>(made) != nullptr; }},
    };
    for (const Case& c : cases) {
        const gx::ObjectFactory::TInfo* info = gx::ObjectFactory::getInstance()->getTypeInfo(c.name);
        ASSERT_NE(info, nullptr) << c.name;
        gx::Ref* made = info->_fun();
        EXPECT_TRUE(c.isIt(made)) << c.name;
        // The pool is emptied after each row, so `made` must not be used past this point.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
}
