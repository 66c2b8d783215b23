// The platform-coin top-up page against the fake account server: presets and typed amounts,
// the provider's app and the WeChat pay page, and the balance the server settles.

#include "sdk/pay/PayFixture.h"

#include "sdk/pay/PayLayouts.h"
#include "sdk/pay/PyxPayPlug.h"
#include "sdk/pay/PyxSuPtbVC.h"
#include "sdk/pay/PyxWebPayVC.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/PyxBaseNav.h"

#include "host/stubs/PaymentService.h"
#include "host/ui/Button.h"
#include "host/ui/ImageView.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/NavigationItem.h"
#include "host/ui/TextField.h"
#include "host/ui/WebView.h"
#include "support/GoldenImage.h"

#include <algorithm>

using sdk::JsonValue;
using sdk::PyxSuPtbVC;

namespace {

// Shows the top-up page in a navigation controller of its own. The navigation controller holds the
// page, while the fixture keeps only a weak reference, so that it does not lengthen the page's
// life.
class PyxSuPtbVCTest : public PayFixture {
protected:
    std::shared_ptr<sdk::PyxBaseNav> nav;
    std::weak_ptr<PyxSuPtbVC> shown;

    void SetUp() override {
        PayFixture::SetUp();
        host::PaymentService::defaultService().reset();
        // The provider stub calls the server by itself to report a payment, so it needs the test
        // certificates' authority file to accept the connection.
        host::PaymentService::defaultService().notifyCaFile = sdktest::certificates().caFile;
        offer({JsonValue(2)});
    }
    // The order matters: first the keyboard, then the presented page, then the navigation
    // controller, and the base fixture last, because the steps before still use its root and
    // driver.
    void TearDown() override {
        // The keyboard goes before the driver that owns it.
        if (auto page = shown.lock())
            page->priceF()->resignFirstResponder();
        if (nav && root->presentedViewController())
            root->dismiss(false);
        nav.reset();
        host::PaymentService::defaultService().reset();
        PayFixture::TearDown();
    }

    // Opens the page and waits for its first balance.
    std::shared_ptr<PyxSuPtbVC> open(const JsonValue& dataDic = JsonValue()) {
        sdk::PayLayouts::registerAll();
        auto page = std::dynamic_pointer_cast<PyxSuPtbVC>(
            host::LayoutRegistry::shared().instantiateController(PyxSuPtbVC::kStoryboard, "PyxSuPtbVC"));
        // A function that returns a value cannot use ASSERT, so a failure is noted here and null
        // returned; the caller asserts on it.
        EXPECT_TRUE(page);
        if (!page)
            return nullptr;
        // Set before the page is presented, so that it is there when the page loads.
        page->dataDic = dataDic;
        shown = page;
        nav = std::make_shared<sdk::PyxBaseNav>(page);
        // Taken before presenting, so that settle waits for this page's balance request and not an
        // older one.
        const std::size_t before = server.log().size();
        root->present(nav, false);
        driver->advance(0.5);
        settle(PyxSuPtbVC::kBalancePath, before);
        driver->advance(0.5);
        return page;
    }

    // Presses pay; the top-up request of `path` sent, or null when none went out.
    JsonValue pay(PyxSuPtbVC& page, const std::string& path) {
        const std::size_t before = server.log().size();
        driver->tap(*page.payBtn());
        driver->advance(0.5);
        sdk::HttpSession::shared().waitForIdle(10);
        host::MainQueue::main().drain();
        JsonValue sent;
        const auto log = server.log();
        for (std::size_t i = before; i < log.size(); ++i)
            if (log[i]["path"].text() == path)
                sent = log[i]["request"];
        driver->advance(0.5);
        return sent;
    }

    // The tap gives the field the focus that text input needs. Old text is removed first, and the
    // new text goes in through the keyboard so the page notices the edit. With an empty text the
    // field simply stays empty.
    void type(PyxSuPtbVC& page, const std::string& text) {
        driver->tap(*page.priceF());
        page.priceF()->setText("");
        driver->textInput().insertText(text);
    }

    // The page marks the chosen preset only by its border colour.
    bool highlighted(host::Button* button) const {
        return button &&
               button->layer().borderColor() == sdk::ColorXTExtention::colorWithHexString("#6137E7");
    }

    // Loading takes real time, so the driver is moved on in small steps until loading has ended
    // and the title fits.
    bool showsTitle(sdk::PyxWebPayVC& web, const std::string& title) {
        return sdktest::runUntil([&] {
            driver->advance(0.02);
            return !web.webView().isLoading() && web.webView().pageTitle() == title;
        });
    }
};

// The default choice pays 10 by Alipay and the balance goes from 1234 to 1334, a hundred coins for
// ten yuan. The new figure is not worked out on the page; it comes from a second balance request.
TEST_F(PyxSuPtbVCTest, OpensOnTenByAlipayAndAPaidResultRefreshesTheBalance) {
    auto page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->navigationItem().title(), "平台币充值");
    EXPECT_EQ(page->priceBtn(), page->presetButton(10));
    EXPECT_TRUE(highlighted(page->presetButton(10)));
    EXPECT_FALSE(highlighted(page->presetButton(11)));
    EXPECT_EQ(page->nowBtn(), page->alipayBtn());
    EXPECT_EQ(text(page->ptbL()), "1234");
    EXPECT_EQ(text(page->nameL()), kPayer);
    // Without dataDic the picture is the placeholder.
    EXPECT_EQ(page->iconView()->image(), sdk::ImagePyxColor::sdkImageNamed("pyx_noPic.png"));

    EXPECT_EQ(pay(*page, "Alipay/alipay")["b"].text(), "10");
    host::PaymentService& provider = host::PaymentService::defaultService();
    ASSERT_TRUE(provider.hasPendingOrder());
    const std::size_t before = server.log().size();
    const std::string paid = provider.finish(host::PaymentService::Outcome::Paid);
    // The provider reports to the merchant first, off the main thread.
    ASSERT_TRUE(sdktest::runUntil([&] { return !provider.isNotifying(); }));
    provider.processOrderWithPaymentResult(paid, [](const host::PaymentService::Result& result) {
        sdk::PyxPayPlug::sharedInstance().setAlipayResultDic(result);
    });
    EXPECT_TRUE(toasted("充值成功"));
    settle(PyxSuPtbVC::kBalancePath, before);
    // The server's notify added 100 coins.
    EXPECT_EQ(text(page->ptbL()), "1334");
}

// Typing takes the choice away from the preset, and tapping a preset takes it back. The page is
// opened with a money value of 77, which must not be what gets paid.
TEST_F(PyxSuPtbVCTest, ATypedAmountReplacesThePresetAndMustBeAnAmount) {
    auto page = open(JsonValue(JsonValue::Object{{"money", JsonValue("77")}}));
    ASSERT_TRUE(page);
    type(*page, "25");
    EXPECT_FALSE(page->priceBtn());
    EXPECT_FALSE(highlighted(page->presetButton(10)));
    // A typed amount is sent with one decimal, 25 as "25.0", while a preset is sent as it stands,
    // such as "100" below.
    EXPECT_EQ(pay(*page, "Alipay/alipay")["b"].text(), "25.0");
    // Drops the order just handed to the provider, so that the next payment does not meet a
    // pending one.
    host::PaymentService::defaultService().reset();

    // One decimal is the limit here, so "12.34" is refused while "12.5" passes below. Zero in both
    // spellings and an empty field are refused as well.
    for (const char* bad : {"12.5.3", "12.34", "0", "0.0", ""}) {
        SCOPED_TRACE(bad);
        type(*page, bad);
        EXPECT_FALSE(pay(*page, "Alipay/alipay").isPresent());
        EXPECT_TRUE(toasted("请输入有效金额"));
        driver->advance(3.0);
    }
    type(*page, "12.5");
    EXPECT_EQ(pay(*page, "Alipay/alipay")["b"].text(), "12.5");
    host::PaymentService::defaultService().reset();

    // A preset clears the typed text and is paid again.
    driver->tap(*page->presetButton(13));
    EXPECT_EQ(page->priceF()->text(), "");
    EXPECT_TRUE(highlighted(page->presetButton(13)));
    EXPECT_EQ(page->money(), "100");
    EXPECT_EQ(pay(*page, "Alipay/alipay")["b"].text(), "100");
}

// WeChat is paid on a web page pushed onto the same navigation controller. The page learns of the
// payment only when that web page is closed, which is when it asks for the balance again.
TEST_F(PyxSuPtbVCTest, WeChatGoesThroughThePayPageAndClosingItRefreshesTheBalance) {
    auto page = open();
    ASSERT_TRUE(page);
    driver->tap(*page->wxBtn());
    EXPECT_EQ(page->nowBtn(), page->wxBtn());
    EXPECT_TRUE(page->wxBtn()->isSelected());
    EXPECT_FALSE(page->alipayBtn()->isSelected());
    EXPECT_EQ(page->wxIcon()->image(), sdk::ImagePyxColor::sdkImageNamed("vyk_pay_btnSelectedBg.png"));
    EXPECT_EQ(pay(*page, "Wxh5ptb/wxpay")["b"].text(), "10");
    auto web = std::dynamic_pointer_cast<sdk::PyxWebPayVC>(nav->viewControllers().back());
    ASSERT_TRUE(web);
    EXPECT_TRUE(web->isGFWXH5);
    EXPECT_EQ(web->navigationItem().title(), "微信支付");
    ASSERT_TRUE(showsTitle(*web, "收银台"));
    const auto links = web->webView().links();
    // The link is looked up by its text and its position in the list is what activateLink takes,
    // so the test does not depend on the order of the links.
    auto done = std::find_if(links.begin(), links.end(), [](const auto& l) { return l.text == "完成支付"; });
    ASSERT_NE(done, links.end());
    web->webView().activateLink(std::size_t(done - links.begin()));
    ASSERT_TRUE(showsTitle(*web, "支付完成"));

    // Counted before the web page closes, because closing it is what sends the balance request
    // settle waits for.
    const std::size_t before = server.log().size();
    web->popAction();
    // Gives up the test's own hold on the web page, so that the navigation controller's is the
    // last one.
    web.reset();
    settle(PyxSuPtbVC::kBalancePath, before);
    driver->advance(1.0);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(text(page->ptbL()), "1334");
}

// The first picture has a preset marked, the second a typed 25 with no preset marked and WeChat
// chosen.
TEST_F(PyxSuPtbVCTest, PresetAndTypedAmountsMatchTheirGoldens) {
    const host::Color backdrop = host::Color::rgb(60, 90, 60);
    auto page = open(JsonValue(JsonValue::Object{{"money", JsonValue("77")}}));
    ASSERT_TRUE(page);
    driver->tap(*page->presetButton(14));
    driver->advance(0.5);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(&backdrop), "sdk/top-up-preset", {8, 60}));
    type(*page, "25");
    // The keyboard put away, so no caret stands in the picture.
    page->priceF()->resignFirstResponder();
    driver->tap(*page->wxBtn());
    driver->advance(0.5);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(&backdrop), "sdk/top-up-typed", {8, 60}));
}

} // namespace
