// The pay result panel: its three states and the two buttons handing over the values of the
// moment.

#include <gtest/gtest.h>

#include "sdk/SdkTestSupport.h"

#include "sdk/pay/PayLayouts.h"
#include "sdk/pay/PyxPayNoticeView.h"
#include "sdk/ui/ViewExtension.h"

#include "host/ui/Label.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/ViewKitDriver.h"

using sdk::PyxPayNoticeView;

namespace {

// One press as the callback reported it, copied so that it can be compared after the panel's
// values have changed.
struct Heard {
    std::string button;
    std::optional<PyxPayNoticeView::Error> error;
    std::optional<std::string> status;
};

// Puts the panel alone into the game window, without a pay centre. The tests play the pay centre's
// part by setting the panel's fields, then press its buttons and read what reached the callbacks.
class PyxPayNoticeViewTest : public ::testing::Test {
protected:
    testsupport::ViewKitDriver driver{{320, 200}, 1.0};
    std::shared_ptr<PyxPayNoticeView> panel;
    std::vector<Heard> heard;

    void SetUp() override {
        sdktest::sandbox();
        // The layouts must be registered before the panel can be built from its layout name.
        sdk::PayLayouts::registerAll();
        panel =
            std::dynamic_pointer_cast<PyxPayNoticeView>(sdk::ViewExtension::ViewFromXib("PyxPayNoticeView"));
        ASSERT_TRUE(panel);
        panel->setCenter({160, 100});
        driver.kit().gameWindow().addSubview(panel);
    }

    // Kept out of SetUp so that one test can press the buttons with no callbacks set.
    void withCallbacks() {
        panel->goToGameBlock = [this](const auto& error, const auto& status) {
            heard.push_back({"game", error, status});
        };
        panel->goToApplyBlock = [this](const auto& error, const auto& status) {
            heard.push_back({"box", error, status});
        };
    }

    // The states the pay centre gives the panel.
    void paying() {
        panel->statusL()->setText("支付中...");
        panel->payError = PyxPayNoticeView::Error{"支付失败", 1, {}};
        panel->payStatus = std::string("支付失败");
    }
    // Label and status get the same text here, unlike in paying().
    void reported(const std::string& status, std::optional<PyxPayNoticeView::Error> error) {
        panel->statusL()->setText(status);
        panel->payError = std::move(error);
        panel->payStatus = status;
    }
    // The empty error matters: it removes the failure that paying() had set in advance.
    void paid() { reported("支付成功", std::nullopt); }

    void tap(const char* identifier) {
        host::View* button = driver.findByIdentifier(identifier);
        ASSERT_TRUE(button) << identifier;
        driver.tap(*button);
        driver.advance(0.1);
    }
};

} // namespace

// The callbacks are set once while the panel's values change between taps. The same box button
// reports a failure first and success later, so the values are read at the tap and not when the
// callback was set.
TEST_F(PyxPayNoticeViewTest, ButtonsHandOverTheResultAtTheTap) {
    withCallbacks();
    paying();
    tap("doGo");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].button, "box");
    ASSERT_TRUE(heard[0].error);
    EXPECT_EQ(heard[0].error->domain, "支付失败");
    EXPECT_EQ(heard[0].error->code, 1);
    EXPECT_EQ(heard[0].status, "支付失败");
    // The box button leaves the panel up; the poll then reports the payment.
    EXPECT_TRUE(panel->superview());
    paid();
    tap("doGo");
    tap("doCancel");
    ASSERT_EQ(heard.size(), 3u);
    // Entries 1 and 2 are the box and the game button after the payment was reported; both must
    // carry success without an error.
    for (std::size_t i : {1u, 2u}) {
        EXPECT_FALSE(heard[i].error) << i;
        EXPECT_EQ(heard[i].status, "支付成功") << i;
    }
    EXPECT_EQ(heard[2].button, "game");
    EXPECT_FALSE(panel->superview());

    // Back to the game while paying is a failure, and the panel goes.
    driver.kit().gameWindow().addSubview(panel);
    paying();
    tap("doCancel");
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_TRUE(heard[3].error);
    EXPECT_EQ(heard[3].status, "支付失败");
    EXPECT_FALSE(panel->superview());
}

// Without a callback the game button does not take the panel away either; a panel that vanished
// unheard would leave the game without a result.
TEST_F(PyxPayNoticeViewTest, WithoutCallbacksTheButtonsDoNothing) {
    paid();
    tap("doCancel");
    tap("doGo");
    EXPECT_TRUE(panel->superview());
    EXPECT_TRUE(heard.empty());
}

// The rounded corners need both checks: the radius shapes the layer, and clipping keeps the
// content inside it.
TEST_F(PyxPayNoticeViewTest, StatesMatchTheirGoldens) {
    const host::Color backdrop = host::Color::rgb(60, 60, 60);
    EXPECT_EQ(panel->layer().cornerRadius(), 5.0);
    EXPECT_TRUE(panel->clipsToBounds());
    paying();
    driver.advance(0.1);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/pay-notice-paying", {8, 60}));
    // A cancelled payment has an error but its own text, so this picture differs from both the
    // running and the paid state.
    reported("支付已取消", PyxPayNoticeView::Error{"支付已取消", 6001, {}});
    driver.advance(0.1);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/pay-notice-reported", {8, 60}));
    paid();
    driver.advance(0.1);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/pay-notice-paid", {8, 60}));
}
