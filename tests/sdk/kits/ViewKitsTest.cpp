/*
 * Steps simulated time through the driver to check the countdown button and the progress overlay.
 * The countdown tests compare titles and remaining seconds at chosen moments, and use a weak
 * pointer to see how long a running button lives. The overlay test taps a control beneath the
 * overlay before and after hiding it, so touch blocking and removal are seen from outside.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sdk/kits/CountdownButton.h"
#include "sdk/kits/ProgressOverlay.h"

#include "host/ui/Window.h"
#include "support/ViewKitDriver.h"

namespace {

using host::Rect;

TEST(CountdownButton, CountsWholeSecondsAndOutlivesItsView) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    auto host = std::make_shared<host::View>(Rect(0, 0, 375, 667));
    driver.kit().gameWindow().addSubview(host);
    auto button = std::make_shared<sdk::CountdownButton>(Rect(20, 20, 100, 40));
    host->addSubview(button);
    int changes = 0;
    button->countDownChanging([&](sdk::CountdownButton&, int left) {
        ++changes;
        return "剩余" + std::to_string(left) + "秒";
    });
    button->countDownFinished([](sdk::CountdownButton&, int) { return std::string("重新获取"); });
    button->setEnabled(false);
    button->setTitle("剩余30秒");
    button->startCountDownWithSecond(30);
    driver.advance(0.9);
    // At 0.9 s no whole second has passed, so the title set by hand still stands. The next step
    // reaches 1.1 s and the changing block supplies 29.
    EXPECT_EQ(button->currentTitle(), "剩余30秒");
    driver.advance(0.2);
    EXPECT_EQ(button->currentTitle(), "剩余29秒");

    // The view that held it closes; the count goes on.
    host->removeFromSuperview();
    host.reset();
    std::weak_ptr<sdk::CountdownButton> weak = button;
    // This drops the test's last strong reference, so from here the button lives only if the
    // running count keeps it.
    button.reset();
    driver.advance(27.0);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->currentTitle(), "剩余2秒");
    EXPECT_FALSE(weak.lock()->isEnabled());
    // The clock reaches 30.1 s. The changing block ran for 29 down to 1, which makes 29 calls; the
    // step to zero takes its title from the finish block.
    driver.advance(2.0);
    EXPECT_EQ(changes, 29);
    EXPECT_TRUE(weak.expired()) << "nothing holds a finished button";
}

TEST(CountdownButton, FinishEnablesAndTitles) {
    testsupport::ViewKitDriver driver;
    auto button = std::make_shared<sdk::CountdownButton>(Rect(0, 0, 80, 30));
    button->countDownFinished(
        [](sdk::CountdownButton&, int left) { return "重新获取" + std::to_string(left); });
    button->setEnabled(false);
    button->startCountDownWithSecond(2);
    driver.advance(2.0);
    EXPECT_FALSE(button->isCounting());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->currentTitle(), "重新获取0");
    button->startCountDownWithSecond(5);
    button->stopCountDown();
    driver.advance(10.0);
    // Stopping keeps the remaining value: ten more seconds leave it at 5.
    EXPECT_EQ(button->secondsLeft(), 5);
}

TEST(ProgressOverlay, CoversTheViewUntilHidden) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    auto page = std::make_shared<host::View>(Rect(0, 0, 375, 667));
    driver.kit().gameWindow().addSubview(page);
    auto button = std::make_shared<host::Control>(Rect(100, 300, 175, 60));
    int taps = 0;
    button->addTarget(host::kControlEventTouchUpInside, [&](host::Control&) { ++taps; });
    page->addSubview(button);

    sdk::ProgressOverlay::showHUDAddedTo(*page, true);
    ASSERT_EQ(page->subviews().size(), 2u);
    // Samples the fade 0.1 s ahead without moving the clock; an overlay shown at once would
    // already be at 1.0.
    EXPECT_LT(page->subviews()[1]->presentationAlpha(driver.queue().now() + 0.1), 1.0);
    driver.advance(0.4);
    driver.tap(*button);
    EXPECT_EQ(taps, 0);

    EXPECT_TRUE(sdk::ProgressOverlay::hideHUDForView(*page, true));
    // The second call returns false although the first overlay may still be fading, so an overlay
    // being hidden no longer counts as one to hide.
    EXPECT_FALSE(sdk::ProgressOverlay::hideHUDForView(*page, false));
    driver.advance(0.4);
    EXPECT_EQ(page->subviews().size(), 1u);
    driver.tap(*button);
    EXPECT_EQ(taps, 1);
}

} // namespace
