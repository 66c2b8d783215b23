// The profile page against the fake account server: filling from "sdkhome/index", refusals
// and failures, reloading on return, copying the account and the two switches.

#include "sdk/usercenter/UserCentreFixture.h"

#include "sdk/login/PyxLoginRzView.h"
#include "sdk/ui/LayoutConstraint.h"
#include "sdk/usercenter/PyxSuOrderVC.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/device/Pasteboard.h"
#include "host/ui/AlertController.h"
#include "host/ui/Button.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "support/GoldenImage.h"

namespace {

using sdk::JsonValue;

// The tests choose what the server answers and read the result from the page's labels. A new
// answer set with home() or script() shows up after reload(), which asks the server again.
class PyxSuUserVCTest : public UserCentreFixture {
protected:
    // Opens the centre on a profile filled from `fields`.
    sdk::PyxSuUserVC* profileWith(const JsonValue& fields) {
        // The answer has to be in place before the centre opens, since the profile asks for its
        // data on opening.
        home(fields);
        loggedIn();
        EXPECT_NE(openCentre(), nullptr);
        return profile();
    }

    // Reloads the profile's data and waits for it.
    void reload(sdk::PyxSuUserVC& page) {
        const std::size_t before = server.log().size();
        page.loadData();
        settle(sdk::PyxSuUserVC::kHomePath, before);
    }

    // Runs the action of the alert over the profile with that title.
    void answerAlert(const std::string& title) {
        // The root of the profile's tree presents: the tab bar.
        auto* alert = dynamic_cast<host::AlertController*>(centre()->presentedViewController());
        // A failed ASSERT leaves just this helper, and the calling test goes on to its own checks.
        ASSERT_NE(alert, nullptr);
        for (const auto& action : alert->actions())
            if (action->title() == title) {
                // The loop is left straight after the action, because running it may close the
                // alert whose actions are being walked.
                alert->runAction(*action);
                driver->advance(1.0);
                return;
            }
        ADD_FAILURE() << "no action " << title;
    }
};

TEST_F(PyxSuUserVCTest, FillsThePageFromTheHomeData) {
    sdk::PyxSuUserVC* page =
        profileWith(JsonValue::Object{{"nicename", "小明"},
                                      {"money", "120"},
                                      {"djq", "8.50"},
                                      {"starcoin", "3.00"},
                                      {"weidu", 0},
                                      {"coupon", JsonValue::Object{{"money", "15"}, {"count", "3"}}}});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->nickL().text(), "小明");
    EXPECT_EQ(page->nameL().text(), "账号：uc_player");
    // Joining the three labels shows at once that no two balances are swapped: "money" fills the
    // first, "djq" the second and "starcoin" the third.
    EXPECT_EQ(page->ptbL().text() + " " + page->djqL().text() + " " + page->xinL().text(), "120 8.50 3.00");
    EXPECT_EQ(page->couponNumL().text(), "共3张");
    ASSERT_TRUE(page->couponMoneyL().attributedText().has_value());
    const host::AttributedText& money = *page->couponMoneyL().attributedText();
    EXPECT_EQ(money.text(), "￥15");
    ASSERT_FALSE(money.runs().empty());
    // The run starts at 0 with length 1 and so styles just the currency sign; the digits after it
    // keep the label's own look. The sign takes three bytes in UTF-8, so runs count characters and
    // not bytes.
    EXPECT_EQ(money.runs().front().location, 0u);
    EXPECT_EQ(money.runs().front().length, 1u);
    ASSERT_TRUE(money.runs().front().font.has_value());
    EXPECT_EQ(money.runs().front().font->size, 14);
    EXPECT_EQ(money.runs().front().font->weight, host::FontWeight::Medium);
    EXPECT_TRUE(page->msgNumL().isHidden()) << "weidu 0";
    EXPECT_EQ(page->versionL().text(), "V2.71");
    EXPECT_TRUE(page->autoLoginBtn().isSelected());
    EXPECT_TRUE(page->suspendStatusBtn().isSelected());

    // An empty badge stands for a hidden one. The inset goes from 5 to 60 when the VIP picture
    // shows, and a bound number keeps its first three and last four digits, so 13812345678 reads
    // 138****5678.
    struct Case {
        JsonValue fields;
        bool vipShown;
        double payLeft;
        const char* phoneTitle;
        const char* phone;
        const char* realName;
        const char* badge;
    };
    const Case cases[] = {
        {JsonValue::Object{{"vippic", ""}, {"phone", ""}, {"id_card", false}, {"weidu", 0}}, false, 5,
         "手机绑定", "去绑定", "未认证", ""},
        {JsonValue::Object{{"vippic", server.baseURL() + "vip.png"},
                           {"phone", "13812345678"},
                           {"id_card", true},
                           {"weidu", 4}},
         true, 60, "更换手机号", "138****5678", "已认证", "4"},
    };
    // Both answers go to the same page, so the second pass also proves that a reload replaces what
    // the first one left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phoneTitle);
        home(c.fields);
        reload(*page);
        EXPECT_EQ(!page->vipPic().isHidden(), c.vipShown);
        EXPECT_EQ(page->payPicLeft().constant(), c.payLeft);
        EXPECT_EQ(page->mobileTitleL().text(), c.phoneTitle);
        EXPECT_EQ(page->mobileL().text(), c.phone);
        // The expected phone is a plain character pointer, so it is wrapped in a string to compare
        // the text and not the addresses.
        EXPECT_EQ(page->isBang(), std::string(c.phone) != "去绑定");
        EXPECT_EQ(page->rzL().text(), c.realName);
        EXPECT_EQ(page->msgNumL().isHidden(), std::string(c.badge).empty());
        if (!page->msgNumL().isHidden()) {
            EXPECT_EQ(page->msgNumL().text(), c.badge);
        }
    }
}

TEST_F(PyxSuUserVCTest, BoundAndUnboundProfilesMatchTheirGoldens) {
    sdk::PyxSuUserVC* page =
        profileWith(JsonValue::Object{{"nicename", "小明"},
                                      {"money", "120"},
                                      {"djq", "8.50"},
                                      {"starcoin", "3.00"},
                                      {"weidu", 2},
                                      {"id_card", true},
                                      {"phone", "13812345678"},
                                      {"coupon", JsonValue::Object{{"money", "15"}, {"count", "3"}}}});
    ASSERT_NE(page, nullptr);
    // Lets running animations finish, so that the picture is the same on each run.
    driver->advance(1.0);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-profile-bound", {8, 80}));
    home(JsonValue::Object{{"phone", ""}, {"id_card", false}, {"weidu", 0}});
    reload(*page);
    driver->advance(1.0);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-profile-unbound", {8, 80}));
    // The password entry needs a bound phone.
    page->showForgetView();
    // Depends on the empty phone loaded just before; with the first answer's number the profile
    // would count as bound.
    EXPECT_TRUE(toasted("请先绑定手机号"));
}

TEST_F(PyxSuUserVCTest, RefusalsAndFailuresAreToastedAndTheContentsStay) {
    sdk::PyxSuUserVC* page = profileWith(JsonValue::Object{{"nicename", "小明"}});
    ASSERT_NE(page, nullptr);
    // A refusal is a reply with its own message in "b", and that message is toasted. The cut
    // connection further down brings no message, so the page falls back to its general text.
    script(sdk::PyxSuUserVC::kHomePath, JsonValue::Object{{"a", 0}, {"b", "账号异常"}});
    reload(*page);
    EXPECT_TRUE(toasted("账号异常"));
    clearToasts();
    scriptCut(sdk::PyxSuUserVC::kHomePath);
    reload(*page);
    EXPECT_TRUE(toasted("服务器错误"));
    // Checked after both failures, so neither may clear the name filled in by the first answer.
    EXPECT_EQ(page->nickL().text(), "小明");
}

TEST_F(PyxSuUserVCTest, ReturningFromAPushedPageReloadsTheData) {
    sdk::PyxSuUserVC* page = profileWith(JsonValue::Object{});
    ASSERT_NE(page, nullptr);
    // Each entry is a member function that pushes one page over the profile, so a single loop
    // covers the four ways out and back.
    for (auto entry : {&sdk::PyxSuUserVC::goToPtbVc, &sdk::PyxSuUserVC::goToCouponVc,
                       &sdk::PyxSuUserVC::goToWebVc, &sdk::PyxSuUserVC::goToSubNameVC}) {
        (page->*entry)();
        driver->advance(1.0);
        ASSERT_EQ(profileNav()->viewControllers().size(), 2u);
        // Read after the page is pushed and before it is popped, so that just the request caused
        // by the return can satisfy the check.
        const std::size_t before = server.log().size();
        profileNav()->pop(true);
        driver->advance(1.0);
        EXPECT_TRUE(settle(sdk::PyxSuUserVC::kHomePath, before).isPresent());
    }
    page->goToOtherVC(13);
    driver->advance(1.0);
    auto* bookings = dynamic_cast<sdk::PyxSuOrderVC*>(profileNav()->viewControllers().back().get());
    ASSERT_NE(bookings, nullptr);
    EXPECT_EQ(bookings->navTitleL().text(), "游戏预约");
}

TEST_F(PyxSuUserVCTest, CopyingTheAccountFillsThePasteboardThenToasts) {
    sdk::PyxSuUserVC* page = profileWith(JsonValue::Object{});
    ASSERT_NE(page, nullptr);
    // A known other value is put in first, so that text left from an earlier copy cannot pass for
    // this one.
    host::Pasteboard::general().setString("before");
    page->doCopy();
    EXPECT_EQ(host::Pasteboard::general().string(), kPlayer);
    // No driver time has passed since the copy, so the toast must still be waiting, although the
    // pasteboard is already filled.
    EXPECT_FALSE(toasted("账号复制成功")) << "not before 0.1 s";
    driver->advance(0.11);
    EXPECT_TRUE(toasted("账号复制成功"));
}

TEST_F(PyxSuUserVCTest, AutoLoginOffSurvivesARestart) {
    sdk::PyxSuUserVC* page = profileWith(JsonValue::Object{});
    ASSERT_NE(page, nullptr);
    // The switch shows that auto login is on while the store keeps the opposite, so switching it
    // off makes isNotAutoLogin() true.
    page->doAutoLoginBtnClick(page->autoLoginBtn());
    EXPECT_FALSE(page->autoLoginBtn().isSelected());
    closeCentre();
    // Dropping the shared store stands for a restart: the next sharedInstance() builds a new one,
    // so the choice must have been kept outside the object.
    sdk::ShareVale::distroyInstance();
    EXPECT_TRUE(sdk::ShareVale::sharedInstance().isNotAutoLogin());
    sdk::ShareVale::sharedInstance().setUserName(std::string(kPlayer));
    sdk::DovHelperBtn::show();
    ASSERT_NE(openCentre(), nullptr);
    // The page is fetched again through profile(), because the earlier pointer belongs to the
    // closed centre.
    EXPECT_FALSE(profile()->autoLoginBtn().isSelected());
}

TEST_F(PyxSuUserVCTest, SwitchingTheButtonOffHidesItUntilARestart) {
    sdk::PyxSuUserVC* page = profileWith(JsonValue::Object{});
    ASSERT_NE(page, nullptr);
    // Switching off first asks in an alert. Cancelling must leave both the switch and the stored
    // flag as they were; confirming changes both.
    page->doShowOrHideSuspenBtn(page->suspendStatusBtn());
    driver->advance(1.0);
    answerAlert("取消");
    EXPECT_TRUE(page->suspendStatusBtn().isSelected());
    EXPECT_FALSE(sdk::ShareVale::sharedInstance().isHideSuspend);

    page->doShowOrHideSuspenBtn(page->suspendStatusBtn());
    driver->advance(1.0);
    answerAlert("确定");
    EXPECT_FALSE(page->suspendStatusBtn().isSelected());
    EXPECT_TRUE(sdk::ShareVale::sharedInstance().isHideSuspend);
    // Switching on again only selects the switch.
    page->doShowOrHideSuspenBtn(page->suspendStatusBtn());
    EXPECT_TRUE(page->suspendStatusBtn().isSelected());
    EXPECT_EQ(centre()->presentedViewController(), nullptr);
    // The switch and the flag differ from here on: the switch looks on, but the flag still says
    // hidden. That is why the button stays away when the centre closes below.
    EXPECT_TRUE(sdk::ShareVale::sharedInstance().isHideSuspend);
    page->goBack();
    driver->advance(1.0);
    EXPECT_EQ(centre(), nullptr);
    EXPECT_TRUE(sdk::DovHelperBtn::shared().isHidden());
}

} // namespace

namespace {

// An overlay whose nib gives no view of its class leaves the page as it was.
TEST_F(PyxSuUserVCTest, OverlaysWithoutTheirViewAreNotShown) {
    sdk::PyxSuUserVC* page = profileWith(JsonValue::Object{{"phone", ""}});
    ASSERT_NE(page, nullptr);
    sdk::UserCenterLayouts::registerAll();
    // The bound column steers each call to the nib under test: showBangView() uses PyxSuBangView
    // for an unbound profile and PyxSuJieView for a bound one. showForgetView() needs a bound
    // phone, or it would stop at its toast and pass without touching the nib.
    const struct {
        const char* nib;
        bool bound;
        void (sdk::PyxSuUserVC::*show)();
    } cases[] = {
        {"PyxSuBangView", false, &sdk::PyxSuUserVC::showBangView},
        {"PyxSuJieView", true, &sdk::PyxSuUserVC::showBangView},
        {"PyxSuForgetView", true, &sdk::PyxSuUserVC::showForgetView},
        {"PyxLoginRzView", false, &sdk::PyxSuUserVC::goToRz},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so one nib is broken at a time.
        sdktest::BrokenNib broken(c.nib);
        page->setIsBang(c.bound);
        (page->*c.show)();
        // The cover must not be left on the page either, where it would lie over the contents with
        // no form on it.
        EXPECT_EQ(page->coverView().superview(), nullptr) << c.nib;
    }

    // The real-name form without its web panel: its links open nothing.
    sdktest::BrokenNib noWeb("PyxLoginWebView");
    // The form's own nib loads here and just the panel's is broken, so the form appears and its
    // two links can be tried.
    page->goToRz();
    sdk::PyxLoginRzView* form = page->rzView();
    ASSERT_NE(form, nullptr);
    // Counted before the links are used; a panel added by either of them would raise the number.
    const std::size_t views = form->subviews().size();
    form->goToDetail();
    form->goToReceive("https://box.example/reward");
    EXPECT_EQ(form->subviews().size(), views);
    EXPECT_EQ(page->webView(), nullptr);
}

} // namespace
