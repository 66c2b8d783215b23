/*
 * Builds the notice page from its registered layout, puts its view over the whole game window and
 * fills it with a long text, which is compared with a golden image. The close button is then
 * tapped twice, first with no callback set and then with one, to show that the page leaves the
 * removal of its view to the callback. The layout is registered before the controller is
 * instantiated by name.
 */
#include "sdk/SdkTestSupport.h"

#include "sdk/login/PyxNoticeVC.h"

#include "host/ui/LayoutRegistry.h"
#include "host/ui/TextView.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/ViewKitDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const char kLongNotice[] =
    "亲爱的玩家：\n为了给大家带来更好的游戏体验，我们将于本周四上午六点至十点进行停服维护。"
    "维护期间将无法登录游戏，请各位玩家提前做好准备，合理安排游戏时间。维护完成后，所有玩家"
    "将获得补偿礼包一份，内含金币、体力药水和限定头像框。本次更新内容包括：新增跨服竞技场玩法，"
    "优化新手引导流程，修复部分场景下角色卡住的问题，调整部分活动奖励。感谢您的理解与支持，"
    "祝您游戏愉快！如有疑问请联系客服。";

TEST(PyxNoticeVC, ReadOnlyTextClosedOnlyThroughItsCallback) {
    sdktest::sandbox();
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    host::Window& screen = driver.kit().gameWindow();
    screen.setBackgroundColor(host::Color::rgb(90, 130, 200));
    sdk::PyxNoticeVC::registerLayout();
    auto page = std::dynamic_pointer_cast<sdk::PyxNoticeVC>(
        host::LayoutRegistry::shared().instantiateController("PyxUserShow", "PyxNoticeVC"));
    ASSERT_TRUE(page);
    // As the login window does: the page's view over its own, then the text.
    page->view().setFrame(screen.bounds());
    screen.addSubview(page->viewPointer());
    ASSERT_TRUE(page->textView());
    EXPECT_FALSE(page->textView()->isEditable());
    page->textView()->setText(kLongNotice);
    driver.advance(0.5);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(), "sdk/notice-page", {8, 40}));

    host::View* close = driver.findByIdentifier("closeBtn");
    ASSERT_TRUE(close);
    driver.tap(*close);
    EXPECT_EQ(page->view().superview(), &screen) << "without a callback the page stays";

    sdk::PyxNoticeVC* handed = nullptr;
    // The callback gets the page itself, checked below by address. It takes the view off the
    // screen, so the null superview afterwards is its doing.
    page->setNoticeHiddenBlock([&](sdk::PyxNoticeVC& closed) {
        handed = &closed;
        closed.view().removeFromSuperview();
    });
    driver.tap(*close);
    EXPECT_EQ(handed, page.get());
    EXPECT_EQ(page->view().superview(), nullptr);
}

} // namespace
