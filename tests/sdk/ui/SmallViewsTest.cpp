/*
 * Exercises small SDK views for layout, colours, touches and timing, mostly on the game window of
 * a ViewKitDriver. A test builds a view, taps it or advances virtual time, then reads back frames,
 * tags and recorded callbacks. Several tests also compare a rendered frame with a stored golden
 * picture, so a deliberate change of look needs a new picture too. Order counts in places: a
 * label's width is set before its text, and the web bar creeps only after its load starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "sdk/ui/DovImageTitleBtn.h"
#include "sdk/ui/DovWindowManager.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/PyxGameOverView.h"
#include "sdk/ui/PyxProgressDP.h"
#include "sdk/ui/PyxShowLabel.h"
#include "sdk/ui/PyxTab.h"
#include "sdk/ui/PyxWebProgressLayer.h"
#include "sdk/ui/ViewExtension.h"

#include "host/input/TouchInput.h"
#include "host/ui/Button.h"
#include "host/ui/Image.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/TextLayout.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/ViewKitDriver.h"

namespace {

using host::Color;
using host::Rect;

// A 40 x 40 picture: an orange disc on clear, standing in for an icon.
std::shared_ptr<host::Image> discIcon() {
    host::Pixels p;
    p.width = p.height = 40;
    // The zero fill makes the whole picture clear, so the loop has to write just the disc. Its
    // radius of 18 about (20, 20) leaves two clear columns at the left: at x = 1 the distance is
    // at least 18.5.
    p.rgba.assign(40 * 40 * 4, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (std::hypot(x + 0.5 - 20, y + 0.5 - 20) < 18) {
                std::uint8_t* px = p.rgba.data() + (y * 40 + x) * 4;
                px[0] = 255;
                px[1] = 140;
                px[2] = 0;
                px[3] = 255;
            }
    return host::Image::fromPixels(p);
}

// Keeps the numbers in the order they are reported, so a test can tell a repeated tap from a
// single one and notice a callback that should not have come.
struct TabTaps : sdk::PyxTabDelegate {
    std::vector<int> taps;
    void tabDidSelectedItemNumber(sdk::PyxTab&, int number) override { taps.push_back(number); }
};

// The closing 1 picks the item selected at the start, which the test sees as orange on the button
// tagged 1001.
std::shared_ptr<sdk::PyxTab> threeTabs() {
    auto tab = std::make_shared<sdk::PyxTab>(Rect(20, 40, 300, 36), 1, Color::rgb(255, 120, 0));
    tab->setItemsWithTitle({"全部", "未使用", "已过期"}, Color::white(), Color::rgb(255, 120, 0),
                           Color::rgb(255, 120, 0), Color::white(), 14, 1);
    return tab;
}

TEST(PyxTab, SeparatorsSelectionAndTaps) {
    auto tab = threeTabs();
    int buttons = 0, separators = 0;
    // Whatever is not a Button counts as a separator, so the two totals together cover the five
    // subviews and a stray extra child would upset one of them.
    for (const auto& v : tab->subviews())
        (std::string(v->className()) == "Button" ? buttons : separators)++;
    EXPECT_EQ(buttons, 3);
    EXPECT_EQ(separators, 2);
    EXPECT_EQ(tab->viewWithTag(1001)->backgroundColor(), Color::rgb(255, 120, 0));

    auto single = std::make_shared<sdk::PyxTab>(Rect(0, 0, 100, 30), 1, Color::black());
    single->setItemsWithTitle({"唯一"}, Color::white(), Color::black(), Color::black(), Color::white(), 14,
                              0);
    EXPECT_EQ(single->subviews().size(), 1u);

    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    driver.kit().gameWindow().addSubview(tab);
    TabTaps taps;
    tab->setDelegate(&taps);
    // The second tap lands on the tab already selected and is still reported, while
    // setTabStateIndex recolours the buttons without telling the delegate; hence {2, 2} and no 0.
    driver.tap(*tab->viewWithTag(1002));
    driver.tap(*tab->viewWithTag(1002));
    tab->setTabStateIndex(0);
    EXPECT_EQ(taps.taps, (std::vector<int>{2, 2}));
    EXPECT_EQ(tab->viewWithTag(1000)->backgroundColor(), Color::rgb(255, 120, 0));
    EXPECT_EQ(tab->viewWithTag(1002)->backgroundColor(), Color::white());
}

TEST(PyxShowLabel, ShowsOneLineAndMeasuresTheWholeText) {
    const host::Font font = host::Font::system(14);
    const double line = host::TextLayout::lineHeight(font);
    const std::string text =
        "每日签到可领取积分，连续签到七天额外赠送礼包一份，积分可在商城兑换游戏道具和代金券";
    sdk::PyxShowLabel label;
    label.setFont(font);
    label.setFrame(Rect(5, 6, 200, 100));
    EXPECT_EQ(label.numberOfLines(), 0);
    label.setW(200);
    label.setText(text);
    EXPECT_EQ(label.frame().x, 5);
    EXPECT_EQ(label.frame().width, 200);
    EXPECT_DOUBLE_EQ(label.frame().height, line);
    EXPECT_EQ(label.maxHeight(),
              int(std::ceil(host::TextLayout::heightForWidth(host::AttributedText(text), font, 200))));
    EXPECT_GE(label.rows(), 2);
    // The division is cut to a whole number: 50 over a line of 16.5 is 3.03 and counts as 3 rows.
    EXPECT_EQ(label.rows(), int(label.maxHeight() / line));

    // The text before the width: measured at width 0, so taller than at 200.
    sdk::PyxShowLabel early;
    early.setFont(font);
    early.setFrame(Rect(0, 0, 200, 20));
    early.setText(text);
    EXPECT_GT(early.maxHeight(), label.maxHeight());
}

TEST(PyxGameOverView, CardCentredAndEveryTouchSwallowed) {
    for (const auto& profile :
         {testsupport::DeviceProfile{{375, 667}, 1.0}, testsupport::DeviceProfile{{960, 640}, 1.0}}) {
        // Stands for the game underneath. It counts calls, not fingers, so one tap adds two, for
        // its beginning and its end.
        struct Sink : host::TouchSink {
            int touches = 0;
            void handleTouches(host::TouchPhase, const host::TouchPoint*, std::size_t) override { ++touches; }
        } game;
        testsupport::ViewKitDriver driver(profile, &game);
        host::Window& screen = driver.kit().gameWindow();
        screen.setBackgroundColor(Color::rgb(90, 130, 200));
        auto button = std::make_shared<host::Button>(Rect(10, 10, 80, 40));
        int presses = 0;
        button->addTarget(host::kControlEventTouchUpInside, [&](host::Control&) { ++presses; });
        screen.addSubview(button);
        // (300, 300) misses the button at (10, 10, 80, 40), so the tap goes through to the game
        // and proves that the sink works before the notice is added.
        driver.tapAt({300, 300});
        EXPECT_EQ(game.touches, 2) << "the game hears a tap before the notice";

        auto notice =
            std::make_shared<sdk::PyxGameOverView>(Rect(0, 0, profile.screen.width, profile.screen.height));
        ASSERT_EQ(sdk::DovWindowManager::topWindow(), &screen) << "in a game the game's window";
        sdk::DovWindowManager::topWindow()->addSubview(notice);
        const Rect card = notice->subviews()[0]->frame();
        EXPECT_EQ(card.width, 300);
        EXPECT_EQ(card.midX(), profile.screen.width / 2);
        EXPECT_EQ(card.midY(), profile.screen.height / 2);
        EXPECT_EQ(notice->subviews()[0]->subviews()[0]->frame().y, 15);
        EXPECT_EQ(notice->subviews()[0]->subviews()[1]->frame().y, 100);
        // The points are the card's centre, a corner of the screen, the button under the notice
        // and the opposite corner. (20, 20) lies inside the button, so presses staying 0 shows
        // that views beneath are covered too, not just the game.
        for (host::Point p : {host::Point{card.midX(), card.midY()}, host::Point{5, 5}, host::Point{20, 20},
                              host::Point{profile.screen.width - 2, profile.screen.height - 2}})
            driver.tapAt(p);
        driver.drag({{30, 300}, {200, 320}, {330, 330}});
        EXPECT_EQ(game.touches, 2);
        EXPECT_EQ(presses, 0);
        const std::string name = "sdk/play-time-notice-" + std::to_string(int(profile.screen.width));
        EXPECT_TRUE(testsupport::matchesGolden(driver.render(), name, {8, 40})) << name;
    }
}

TEST(PyxProgressDP, DotsAndCaptionAtAFixedTime) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    host::Window& screen = driver.kit().gameWindow();
    screen.setBackgroundColor(Color::white());
    auto progress = std::make_shared<sdk::PyxProgressDP>(Rect(127, 250, 120, 120));
    screen.addSubview(progress);
    progress->showWithTitle("加载中");
    ASSERT_TRUE(progress->label());
    EXPECT_EQ(progress->label()->displayedText(), "加载中...");
    // 3, 3, 2, 1, 3, ... dots, one step each 0.2 s.
    const char* steps[] = {"加载中...", "加载中..", "加载中.", "加载中..."};
    for (const char* step : steps) {
        driver.advance(0.2);
        EXPECT_EQ(progress->label()->displayedText(), step);
    }
    // The steps above end at 0.8 s and the next is due at 1.0 s, so drawing at 0.85 s keeps the
    // picture clear of a change of dots.
    driver.advance(0.05);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(), "sdk/progress-dots", {8, 40}));
    progress->dismiss();
    EXPECT_EQ(progress->label(), nullptr);
    EXPECT_TRUE(progress->subviews().empty());
    EXPECT_TRUE(progress->layer().sublayers().empty());
    // Nothing is checked after this second; it gives five step intervals in which a timer left
    // running would reach for the label that dismiss has dropped.
    driver.advance(1.0);
}

TEST(PyxWebProgressLayer, CreepsWaitsAndFinishes) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    host::Window& screen = driver.kit().gameWindow();
    screen.setBackgroundColor(Color::white());
    auto bar = sdk::PyxWebProgressLayer::layerWithFrame(Rect(0, 0, 375, 4));
    screen.layer().addSublayer(bar);
    driver.advance(1.0);
    EXPECT_EQ(bar->strokeEnd(), 0) << "paused until the load starts";
    bar->startLoad();
    // Times are counted from startLoad: the bar is below 0.8 at 2.3 s, just over it at 2.45 s, and
    // near 0.97 at 8.45 s, where it stops.
    driver.advance(2.3);
    EXPECT_LT(bar->strokeEnd(), 0.8);
    driver.advance(0.15);
    EXPECT_GT(bar->strokeEnd(), 0.8);
    EXPECT_LT(bar->strokeEnd(), 0.82);
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(driver.render(), 0, 0, 375, 12),
                                           "sdk/web-progress-081"));
    driver.advance(6.0);
    const double waiting = bar->strokeEnd();
    EXPECT_GE(waiting, 0.97);
    EXPECT_LT(waiting, 0.972);
    driver.advance(5.0);
    EXPECT_EQ(bar->strokeEnd(), waiting);
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(driver.render(), 0, 0, 375, 12),
                                           "sdk/web-progress-097"));
    bar->finishedLoad();
    EXPECT_EQ(bar->strokeEnd(), 1);
    // The full bar stays up for a moment: still attached 0.2 s after finishing, gone by 0.3 s. The
    // test's own pointer keeps it alive to be asked afterwards.
    driver.advance(0.2);
    EXPECT_EQ(bar->superlayer(), &screen.layer());
    driver.advance(0.1);
    EXPECT_EQ(bar->superlayer(), nullptr);
    EXPECT_TRUE(bar->isHidden());
}

TEST(SdkViewKitGallery, ImageTitleButtonTabAndGradients) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    host::Window& screen = driver.kit().gameWindow();
    screen.setBackgroundColor(Color::rgb(235, 235, 235));

    auto button =
        std::static_pointer_cast<sdk::DovImageTitleBtn>(sdk::ViewExtension::ViewFromXib("DovImageTitleBtn"));
    ASSERT_TRUE(button);
    button->setFrame(Rect(20, 20, 80, 80));
    button->setImage(discIcon());
    button->setTitle("礼包");
    button->setBackgroundColor(Color::white());
    // Called by hand, and after the image and title are set, because the insets are worked out
    // from the content: a title 17 high gives a top inset of -5 - 17 = -22.
    button->awakeFromNib();
    screen.addSubview(button);
    EXPECT_EQ(button->imageEdgeInsets().top, -5 - button->titleLabel().intrinsicContentSize().height);
    EXPECT_EQ(button->titleEdgeInsets().left, -40);

    auto tab = threeTabs();
    tab->setFrame(Rect(20, 120, 300, 36));
    screen.addSubview(tab);

    const std::vector<Color> colors = {Color::rgb(255, 90, 0), Color::rgb(255, 220, 0),
                                       Color::rgb(40, 120, 255)};
    // 7 is not a direction of its own: the comparison below shows it drawing the same pixels as 0.
    const int types[] = {0, 1, 2, 3, 7};
    for (int i = 0; i < 5; ++i) {
        auto view = std::make_shared<host::ImageView>(Rect(20 + i * 68, 180, 60, 60));
        view->setImage(sdk::ImagePyxColor::gradientColorImageFromColors(colors, types[i], {60, 60}));
        screen.addSubview(view);
    }
    EXPECT_EQ(sdk::ImagePyxColor::gradientColorImageFromColors(colors, 7, {8, 8})->pixels().rgba,
              sdk::ImagePyxColor::gradientColorImageFromColors(colors, 0, {8, 8})->pixels().rgba);
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(driver.render(), 0, 0, 375, 260),
                                           "sdk/small-views", {8, 40}));
}

} // namespace
