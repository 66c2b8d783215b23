/*
 * Checks the toast: its box geometry, how it measures text, how long it stays, and how it looks on
 * a phone and a wide screen. Most tests show a message on the driver's game window and then read
 * the box, the window's only kind of subview here, and the label inside it. Time passes only
 * through the driver, so the delay and the fade can be checked on either side of their limits. The
 * last test compares whole screens with golden images.
 */
#include <gtest/gtest.h>

#include <string>

#include "sdk/ui/DovMessage.h"
#include "sdk/ui/DovWindowManager.h"

#include "host/ui/Label.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/ViewKitDriver.h"

namespace {

using host::Rect;
using host::View;

const char kLongText[] = "手机号码格式不正确，请检查后重新输入，或者换一个已经绑定过的手机号码再试一次";

// Gives the window a plain colour for the toast to stand out against. The window belongs to the
// driver, so the reference must not be used after the driver is gone.
host::Window& gameScreen(testsupport::ViewKitDriver& driver) {
    host::Window& screen = driver.kit().gameWindow();
    screen.setBackgroundColor(host::Color::rgb(70, 110, 90));
    return screen;
}

TEST(DovMessage, BoxFrameOfTheLayoutStep) {
    // The box adds 10 points on each side of the text, 100 x 19 becoming 120 x 39. It is centred
    // across, (375 - 120) / 2 = 127.5, and its top lies at two thirds of the free height, (667 -
    // 39) * 2 / 3 = 418.67.
    const Rect box = sdk::DovMessage::boxFrame({375, 667}, {100, 19});
    EXPECT_DOUBLE_EQ(box.x, 127.5);
    EXPECT_NEAR(box.y, 418.67, 0.005);
    EXPECT_DOUBLE_EQ(box.width, 120);
    EXPECT_DOUBLE_EQ(box.height, 39);
}

TEST(DovMessage, WidthOfMissingTextIsThatOfThePlaceholderCharacter) {
    // The last argument is the font size: 0 and -1 give the same width as 13, and 26 gives a
    // larger one. The second argument has no effect on the width, as -5 shows.
    const double none = sdk::DovMessage::getWidthWithText(std::nullopt, 20, 0);
    EXPECT_GT(none, 0);
    EXPECT_EQ(none, sdk::DovMessage::getWidthWithText(std::string(), 20, 13));
    EXPECT_EQ(none, sdk::DovMessage::getWidthWithText(std::string("无"), -5, -1));
    EXPECT_GT(sdk::DovMessage::getWidthWithText(std::string("无"), 20, 26), none);
}

// The toast shows at full opacity for 0.3 s, fades over 2 s and is gone after.
TEST(DovMessage, FadesAfterADelayAndLeaves) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    host::Window& screen = gameScreen(driver);
    sdk::DovMessage::showMessage(std::string("已发送"), &screen);
    ASSERT_EQ(screen.subviews().size(), 1u);
    // A raw pointer, good only while the toast is on the window; it is not used after the toast
    // has left.
    View* box = screen.subviews()[0].get();
    EXPECT_EQ(box->presentationAlpha(driver.queue().now() + 0.29), 1.0);
    EXPECT_LT(box->presentationAlpha(driver.queue().now() + 1.3), 1.0);
    // The toast lives 0.3 + 2 = 2.3 s, so it is still there at 2.25 and gone at 2.35.
    driver.advance(2.25);
    EXPECT_EQ(screen.subviews().size(), 1u);
    driver.advance(0.1);
    EXPECT_TRUE(screen.subviews().empty());
}

TEST(DovMessage, MissingTextShowsNothingAndEmptyTextAnEmptyBox) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    host::Window& screen = gameScreen(driver);
    sdk::DovMessage::showMessage(std::nullopt, &screen);
    EXPECT_TRUE(screen.subviews().empty());
    sdk::DovMessage::showMessage(std::string(), &screen);
    ASSERT_EQ(screen.subviews().size(), 1u);
    // Only the padding remains, 0 + 2 * 10. The placeholder character used for measuring does not
    // widen the box of an empty message.
    EXPECT_EQ(screen.subviews()[0]->frame().width, 20);
}

// A text wider than the view less 40 wraps, and the box keeps 10 points from each side.
TEST(DovMessage, LongTextWrapsInsideTheView) {
    for (const host::Size screenSize : {host::Size{375, 667}, host::Size{960, 640}}) {
        testsupport::ViewKitDriver driver(screenSize, 1.0);
        host::Window& screen = gameScreen(driver);
        const std::string text = std::string(kLongText) + kLongText;
        sdk::DovMessage::showMessage(text, &screen);
        const Rect box = screen.subviews()[0]->frame();
        const auto& label = static_cast<const host::Label&>(*screen.subviews()[0]->subviews()[0]);
        // On the 375 point screen the label may take 335, the box then takes 355, and 10 points
        // are left on either side.
        EXPECT_LE(label.frame().width, screenSize.width - 40);
        EXPECT_GE(box.x, 10);
        EXPECT_LE(box.x + box.width, screenSize.width - 10);
        EXPECT_GT(box.height, 2 * 19);
        EXPECT_EQ(label.numberOfLines(), 0);
    }
}

// Two toasts in quick succession both show; the second goes later.
TEST(DovMessage, ToastsOverlapOnTheirOwnSchedules) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    host::Window& screen = gameScreen(driver);
    sdk::DovMessage::showMessage(std::string("第一条"), &screen);
    // The first toast ends at 2.3 s and the second, shown at 1.0, at 3.3. The checks fall at 2.35,
    // when only the second is left, and at 3.35, when both are gone.
    driver.advance(1.0);
    sdk::DovMessage::showMessage(std::string("第二条消息"), &screen);
    EXPECT_EQ(screen.subviews().size(), 2u);
    driver.advance(1.35);
    EXPECT_EQ(screen.subviews().size(), 1u);
    EXPECT_EQ(screen.subviews()[0]->subviews()[0]->displayedText(), "第二条消息");
    driver.advance(1.0);
    EXPECT_TRUE(screen.subviews().empty());
}

TEST(DovMessage, WithoutAViewGoesToTheTopWindow) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    sdk::DovMessage::showMessage(std::string("顶层"));
    // No other window is made here, so the top window must be the game window, and the toast has
    // to land there.
    ASSERT_EQ(sdk::DovWindowManager::topWindow(), &driver.kit().gameWindow());
    EXPECT_EQ(driver.kit().gameWindow().subviews().size(), 1u);
}

TEST(DovMessage, Goldens) {
    const struct {
        host::Size screen;
        const char* text;
        const char* golden;
    } cases[] = {
        {{375, 667}, "验证码已发送", "sdk/toast-one-line-375"},
        {{375, 667}, kLongText, "sdk/toast-wrapped-375"},
        {{960, 640}, "验证码已发送", "sdk/toast-one-line-960"},
        {{960, 640},
         "手机号码格式不正确，请检查后重新输入，或者换一个已经绑定过的手机号码再试一次。"
         "手机号码格式不正确，请检查后重新输入，或者换一个已经绑定过的手机号码再试一次。",
         "sdk/toast-wrapped-960"},
    };
    for (const auto& c : cases) {
        // A fresh driver for each case sets the screen size and keeps the toast of the case before
        // out of the picture.
        testsupport::ViewKitDriver driver(c.screen, 1.0);
        sdk::DovMessage::showMessage(std::string(c.text), &gameScreen(driver));
        EXPECT_TRUE(testsupport::matchesGolden(driver.render(), c.golden, {8, 40})) << c.golden;
    }
}

} // namespace
