// The login window against the fake account server: pages, the steps after a login and the
// completed login.

#include "sdk/login/LoginFormFixture.h"

#include "sdk/core/ShareVale.h"
#include "sdk/kits/ProgressOverlay.h"
#include "sdk/login/PyxLoginRzView.h"
#include "sdk/login/PyxLoginVC.h"
#include "sdk/login/PyxNoticeVC.h"
#include "sdk/login/PyxPwdLoginView.h"
#include "sdk/login/PyxSubView.h"
#include "sdk/login/PyxLoginWebView.h"
#include "sdk/usercenter/DovHelperBtn.h"
#include "sdk/usercenter/PyxSuWebVC.h"

#include "host/device/PhotoAlbum.h"
#include "host/storage/Settings.h"
#include "host/ui/Button.h"
#include "host/ui/NavigationController.h"
#include "host/ui/ScrollView.h"
#include "host/ui/TableView.h"
#include "host/ui/TableViewCell.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>

using sdk::JsonValue;
using sdk::PyxLoginVC;

namespace {

constexpr const char* kPlayer = "login_player";
constexpr const char* kSecret = "secret12";

struct Report {
    int calls = 0;
    std::vector<std::string> values;
};

class PyxLoginVCTest : public LoginFormFixture {
protected:
    Report succeeded;
    Report failed;
    std::shared_ptr<PyxLoginVC> vc;

    void SetUp() override {
        LoginFormFixture::SetUp();
        ASSERT_TRUE(sdktest::installSdkArtwork());
        sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
        session.isHideSuspend = false;
        // The password page shows the stored name: none, so the pictures are the same.
        session.setUserName(std::nullopt);
        session.setLoginStyle(2);
        session.setIsNotAutoLogin(false);
        session.setNoticeId(JsonValue());
        JsonValue account{JsonValue::Object()};
        account.set("name", kPlayer);
        account.set("password", kSecret);
        ASSERT_TRUE(server.control("account", account));
        JsonValue subs{JsonValue::Object()};
        subs.set("name", kPlayer);
        subs.set("subs",
                 JsonValue::Array{subAccount("小号一", "sub1", "0"), subAccount("小号二", "sub2", "1")});
        ASSERT_TRUE(server.control("subaccounts", subs));
    }

    void TearDown() override {
        // A window still open owns its controller: close it so both go.
        if (vc && vc->keyWindow()) {
            vc->goBackToPreviousWindow();
            driver.advance(1.0);
        }
        vc.reset();
        sdk::DovHelperBtn::destroyShared();
        sdk::ShareVale::sharedInstance().setUserName(std::nullopt);
    }

    static JsonValue subAccount(const std::string& nickname, const std::string& username, const char* last) {
        JsonValue value{JsonValue::Object()};
        value.set("nickname", nickname);
        value.set("username", username);
        value.set("sign", "sign-" + username);
        value.set("login_time", "1765801234");
        value.set("lasttime", last);
        return value;
    }

    void open() {
        vc = PyxLoginVC::loadAlterLoginVCResultSuccess(
            [this](const std::string& t, const std::string& u, const std::string& s, const std::string& r) {
                ++succeeded.calls;
                succeeded.values = {t, u, s, r};
            },
            [this](const std::string& message, const std::string& code) {
                ++failed.calls;
                failed.values = {message, code};
            });
        ASSERT_TRUE(vc);
        driver.advance(1.0);
    }

    // An accepted login as the server sends it, real-name registration demanded or not.
    void scriptLogin(const char* rz) {
        JsonValue reply{JsonValue::Object()};
        for (const auto& [key, value] : std::vector<std::pair<const char*, JsonValue>>{{"z", 1},
                                                                                       {"b", kPlayer},
                                                                                       {"c", kSecret},
                                                                                       {"d", "sign-main"},
                                                                                       {"e", "1765800000"},
                                                                                       {"x", "登录成功"},
                                                                                       {"sid", "sid-1"},
                                                                                       {"rz", rz},
                                                                                       {"ic", "0"},
                                                                                       {"isck", "0"},
                                                                                       {"frz", 0},
                                                                                       {"nrz", "1"},
                                                                                       {"lmit", ""}})
            reply.set(key, value);
        scriptedReply("login/dologin", reply);
    }

    bool windowShown() const {
        for (const auto& window : host::ViewKit::current()->windows())
            if (window.get() == vc->keyWindow().get())
                return vc->keyWindow() != nullptr;
        return false;
    }

    host::Button& modeButton(int tag) {
        return static_cast<host::Button&>(*vc->btnsView()->viewWithTag(tag));
    }

    void scriptNotice(int status, const JsonValue& id, const JsonValue& content) {
        JsonValue data{JsonValue::Object()};
        data.set("content", content);
        data.set("status", status);
        data.set("id", id);
        JsonValue reply{JsonValue::Object()};
        reply.set("code", 1);
        reply.set("data", data);
        scriptedReply("Sdkmsg/getmsg", reply);
    }

    sdk::PyxNoticeVC* notice() const {
        for (const auto& child : vc->children())
            if (auto* page = dynamic_cast<sdk::PyxNoticeVC*>(child.get()))
                return page;
        return nullptr;
    }

    void close() {
        vc->goBackToPreviousWindow();
        driver.advance(1.0);
        vc.reset();
    }

    static std::set<std::string> pictures() {
        std::set<std::string> found;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(host::PhotoAlbum::folder(), ignored))
            found.insert(entry.path().string());
        return found;
    }

    std::size_t requests(const std::string& path, std::size_t from) const {
        sdk::HttpSession::shared().waitForIdle(10);
        host::MainQueue::main().drain();
        std::size_t count = 0;
        const auto log = server.log();
        for (std::size_t i = from; i < log.size(); ++i)
            count += log[i]["path"].text() == path;
        return count;
    }

    bool overlayOnCard() const {
        return find(*vc->loginView(), sdk::ProgressOverlay::kIdentifier) != nullptr;
    }
};

TEST_F(PyxLoginVCTest, PasswordLoginRunsThroughNoticeAndChooserToTheReport) {
    open();
    const host::Color backdrop = host::Color::rgb(80, 80, 80);
    driver.tap(modeButton(11));
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/login-window-password", {8, 60}));
    type(*vc->pwdView().nameF(), kPlayer);
    type(*vc->pwdView().pwdF(), kSecret);
    scriptNotice(1, 9, "今晚维护");
    scriptLogin("0");
    std::size_t before = server.log().size();
    driver.tap(outlet(vc->pwdView(), "loginBtn"));
    settle("login/dologin", before);
    EXPECT_TRUE(overlayOnCard());
    sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
    EXPECT_EQ(session.userName(), std::string(kPlayer));
    EXPECT_EQ(session.passWord(), std::string(kSecret));
    EXPECT_EQ(session.isRz(), std::string("0"));
    EXPECT_EQ(session.loginStyle(), 1);
    EXPECT_EQ(session.sid(), std::string("sid-1"));

    before = server.log().size();
    driver.advance(1.0);
    settle("Sdkmsg/getmsg", before);
    ASSERT_TRUE(notice());
    EXPECT_TRUE(vc->loginView()->isHidden());
    EXPECT_EQ(session.noticeId().textForm(), "9");

    before = server.log().size();
    driver.tap(outlet(notice()->view(), "closeBtn"));
    settle(sdk::PyxSubView::kListPath, before);
    EXPECT_FALSE(notice());
    ASSERT_FALSE(vc->loginView()->isHidden());
    vc->subNameView().tableView()->layoutIfNeeded();
    ASSERT_EQ(vc->subNameView().dataSource().size(), 2u);

    before = server.log().size();
    driver.tap(*vc->subNameView().tableView()->cellForRow(0));
    EXPECT_EQ(settle(sdk::PyxSubView::kChoosePath, before)["xh"].text(), "sub1");
    driver.advance(1.0);
    ASSERT_EQ(succeeded.calls, 1);
    EXPECT_EQ(succeeded.values, (std::vector<std::string>{"1765801234", "sub1", "sign-sub1", "1"}));
    EXPECT_EQ(failed.calls, 0);
    EXPECT_EQ(session.subUserName(), std::string("sub1"));
    EXPECT_EQ(session.isRz(), std::string("1"));
    EXPECT_FALSE(sdk::DovHelperBtn::shared().isHidden());
    EXPECT_EQ(sdk::DovHelperBtn::shared().loginData, vc->loginData());
    EXPECT_FALSE(windowShown());
    EXPECT_FALSE(vc->keyWindow());
}

TEST_F(PyxLoginVCTest, PagerButtonsAndSwipes) {
    open();
    host::ScrollView& pager = *vc->scrollView();
    driver.tap(modeButton(10));
    EXPECT_EQ(vc->nowBtn(), vc->oneBtn()) << "the selected button does nothing";
    EXPECT_EQ(pager.contentOffset().x, 0);
    driver.tap(modeButton(12));
    EXPECT_EQ(pager.contentOffset().x, 600) << "at once, without animation";
    EXPECT_EQ(vc->nowBtn(), &modeButton(12));
    EXPECT_TRUE(modeButton(12).isSelected());
    EXPECT_FALSE(modeButton(10).isSelected());
    EXPECT_EQ(vc->indicator()->center().x, modeButton(12).center().x);

    pager.setContentOffset({300, 0});
    vc->didEndDecelerating(pager);
    EXPECT_EQ(vc->nowBtn()->tag(), 11);
    EXPECT_EQ(vc->indicator()->center().x, modeButton(11).center().x);
}

TEST_F(PyxLoginVCTest, AutomaticLoginOnlyWithStyleOneAndAutoLoginOn) {
    struct Row {
        int style;
        bool notAuto;
        bool sent;
    };
    const Row rows[] = {{1, false, true}, {1, true, false}, {2, false, false}, {2, true, false}};
    sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
    for (const Row& row : rows) {
        session.setUserName(std::string(kPlayer));
        session.setPassWord(std::string(kSecret));
        session.setLoginStyle(row.style);
        session.setIsNotAutoLogin(row.notAuto);
        const std::size_t before = server.log().size();
        open();
        sdk::HttpSession::shared().waitForIdle(10);
        host::MainQueue::main().drain();
        std::size_t logins = 0;
        const auto log = server.log();
        for (std::size_t i = before; i < log.size(); ++i)
            if (log[i]["path"].text() == "login/dologin") {
                ++logins;
                EXPECT_EQ(log[i]["request"]["z"].text(), kPlayer);
                EXPECT_EQ(log[i]["request"]["b"].text(), kSecret);
            }
        EXPECT_EQ(logins, row.sent ? 1u : 0u) << row.style << " " << row.notAuto;
        vc->goBackToPreviousWindow();
        driver.advance(2.0);
        vc.reset();
    }
}

TEST_F(PyxLoginVCTest, RefusedAndStalledLoginsReportAndTheWindowStays) {
    open();
    vc->pwdLoginWithName(kPlayer, "wrong-password");
    settle("login/dologin");
    ASSERT_EQ(failed.calls, 1);
    EXPECT_EQ(failed.values[0], "账号或密码错误");
    EXPECT_TRUE(toasted("账号或密码错误"));
    EXPECT_FALSE(overlayOnCard());
    EXPECT_TRUE(windowShown());

    scriptCut("login/dologin");
    const std::size_t before = server.log().size();
    vc->pwdLoginWithName(kPlayer, kSecret);
    settle("login/dologin", before);
    ASSERT_EQ(failed.calls, 2);
    EXPECT_EQ(failed.values, (std::vector<std::string>{"服务器错误", "501"}));
    EXPECT_EQ(succeeded.calls, 0);
    EXPECT_TRUE(windowShown());
}

TEST_F(PyxLoginVCTest, RegistrationSavesAPrivatePictureThenLogsIn) {
    host::Settings& settings = sdk::ShareVale::sharedInstance().settings();
    for (const bool refused : {false, true}) {
        settings.setBool(host::PhotoAlbum::kAccessDeniedKey, refused);
        // The first round's login would log the second window in by itself.
        sdk::ShareVale::sharedInstance().setLoginStyle(2);
        clearToasts();
        open();
        const std::string name = refused ? "newbie_two" : "newbie_one";
        const std::set<std::string> earlier = pictures();
        const std::size_t before = server.log().size();
        vc->doRegisterWithName(name, "pass1234");
        settle("login/register", before);
        host::MainQueue::main().drain();
        std::set<std::string> added;
        for (const std::string& path : pictures())
            if (!earlier.count(path))
                added.insert(path);
        if (refused) {
            EXPECT_TRUE(added.empty());
            EXPECT_FALSE(toasted(PyxLoginVC::kSaved));
            EXPECT_EQ(requests("login/dologin", before), 1u) << "at once";
        } else {
            ASSERT_EQ(added.size(), 1u);
            struct stat info {};
            ASSERT_EQ(::stat(added.begin()->c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
            EXPECT_TRUE(toasted(PyxLoginVC::kSaved));
            EXPECT_EQ(requests("login/dologin", before), 0u) << "a second later";
            driver.advance(1.0);
            EXPECT_EQ(requests("login/dologin", before), 1u);
        }
        EXPECT_EQ(sdk::ShareVale::sharedInstance().userName(), name);
        close();
    }
    settings.setBool(host::PhotoAlbum::kAccessDeniedKey, false);
}

TEST_F(PyxLoginVCTest, RefusedRegistrationReportsMinusEightOnTheOneTapPage) {
    open();
    driver.tap(modeButton(12));
    const std::size_t before = server.log().size();
    vc->doRegisterWithName(kPlayer, "pass1234");
    settle("login/register", before);
    ASSERT_EQ(failed.calls, 1);
    EXPECT_EQ(failed.values, (std::vector<std::string>{"账号已存在", "-8"}));
    EXPECT_TRUE(toasted("账号已存在"));
    EXPECT_EQ(vc->nowBtn()->tag(), 12);
    EXPECT_EQ(vc->scrollView()->contentOffset().x, 600);
    EXPECT_FALSE(overlayOnCard());
    EXPECT_TRUE(windowShown());
}

TEST_F(PyxLoginVCTest, RealNameFormComesBeforeTheNotice) {
    open();
    scriptLogin("1");
    const std::size_t before = server.log().size();
    vc->pwdLoginWithName(kPlayer, kSecret);
    settle("login/dologin", before);
    driver.advance(1.0);
    EXPECT_EQ(vc->rzView().superview(), vc->loginView());
    EXPECT_TRUE(overlayOnCard()) << "the overlay stays under the form";
    EXPECT_EQ(requests("Sdkmsg/getmsg", before), 0u);
    vc->rzView().rzBlock();
    settle("Sdkmsg/getmsg", before);
    EXPECT_EQ(requests("Sdkmsg/getmsg", before), 1u);
}

TEST_F(PyxLoginVCTest, NoticeShowsWhenDue) {
    struct Row {
        int status;
        int id;
        JsonValue content;
        bool shown;
        int storedAfter;
    };
    const Row rows[] = {
        {1, 7, "公告", true, 7},             // status 1: always
        {2, 7, "公告", false, 7},            // the same id: skipped
        {2, 8, "公告", true, 8},             // a new id
        {1, 9, JsonValue::null(), false, 7}, // no content: never, and the id stays
    };
    sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
    for (const Row& row : rows) {
        session.setNoticeId(7);
        open();
        scriptNotice(row.status, row.id, row.content);
        const std::size_t before = server.log().size();
        vc->ShowOrHideNotice();
        settle("Sdkmsg/getmsg", before);
        EXPECT_EQ(notice() != nullptr, row.shown) << row.id;
        EXPECT_EQ(session.noticeId().textForm(), std::to_string(row.storedAfter)) << row.id;
        EXPECT_EQ(requests(sdk::PyxSubView::kListPath, before), row.shown ? 0u : 1u) << row.id;
        close();
    }
    open();
    scriptCut("Sdkmsg/getmsg");
    const std::size_t before = server.log().size();
    vc->ShowOrHideNotice();
    settle("Sdkmsg/getmsg", before);
    EXPECT_EQ(requests(sdk::PyxSubView::kListPath, before), 1u) << "a failed notice goes on to the chooser";
    EXPECT_FALSE(overlayOnCard());
}

TEST_F(PyxLoginVCTest, PhoneCodeLoginAndItsRefusal) {
    const std::string phone = "13800138000";
    JsonValue sms{JsonValue::Object()};
    sms.set("phone", phone);
    sms.set("code", "246810");
    ASSERT_TRUE(server.control("sms", sms));
    open();
    std::size_t before = server.log().size();
    vc->phoneLoginWithNumber(phone, "000000");
    settle("Login/telregister", before);
    ASSERT_EQ(failed.calls, 1);
    EXPECT_EQ(failed.values[0], "验证码错误");
    EXPECT_TRUE(toasted("验证码错误"));
    EXPECT_TRUE(windowShown());

    before = server.log().size();
    vc->phoneLoginWithNumber(phone, "246810");
    settle("Login/telregister", before);
    EXPECT_EQ(failed.calls, 1);
    EXPECT_EQ(sdk::ShareVale::sharedInstance().userName(), phone);
    EXPECT_EQ(sdk::ShareVale::sharedInstance().loginStyle(), 1);
}

TEST_F(PyxLoginVCTest, AgreementAndRealNamePages) {
    open();
    vc->goToProtocalVc();
    driver.advance(1.0);
    auto* page = dynamic_cast<sdk::PyxSuWebVC*>(vc->navigationController()->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name, PyxLoginVC::kAgreementTitle);
    EXPECT_EQ(page->url, server.baseURL() + PyxLoginVC::kAgreementPath);

    vc->goToDetailWebVc();
    EXPECT_EQ(vc->webView().superview(), &vc->rzView());
    EXPECT_EQ(vc->webView().name(), PyxLoginVC::kDetailTitle);
    EXPECT_EQ(vc->webView().url(), server.baseURL() + PyxLoginVC::kDetailPath);
    EXPECT_FALSE(vc->webView().isShowMore());
}

} // namespace
