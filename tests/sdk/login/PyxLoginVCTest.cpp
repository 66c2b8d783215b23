// The login window against the fake account server: pages, the steps after a login and the
// completed login.

#include "sdk/login/LoginFormFixture.h"

#include "sdk/core/ShareVale.h"
#include "sdk/kits/ProgressOverlay.h"
#include "sdk/login/PyxLoginRzView.h"
#include "sdk/login/PyxLoginVC.h"
#include "sdk/login/PyxNoticeVC.h"
#include "sdk/login/PyxPhoneLoginView.h"
#include "sdk/login/PyxPwdLoginView.h"
#include "sdk/login/PyxRandomLoginView.h"
#include "sdk/login/PyxSubView.h"
#include "sdk/login/PyxLoginWebView.h"
#include "sdk/usercenter/DovHelperBtn.h"
#include "sdk/usercenter/PyxSuWebVC.h"

#include "host/device/PhotoAlbum.h"
#include "host/storage/Settings.h"
#include "host/surface/PngImage.h"
#include "host/ui/AlertController.h"
#include "host/ui/Button.h"
#include "host/ui/NavigationBar.h"
#include "host/ui/NavigationController.h"
#include "host/ui/ScrollView.h"
#include "host/ui/TableView.h"
#include "host/ui/TableViewCell.h"
#include "host/ui/TextField.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>

using sdk::JsonValue;
using sdk::PyxLoginVC;

namespace {

// SetUp registers this pair on the fake server, so a login with it is accepted even when no reply
// is scripted, while another password for the same name is refused.
constexpr const char* kPlayer = "login_player";
constexpr const char* kSecret = "secret12";

// Holds what one of the window's two callbacks received. The count grows with each call but the
// values are overwritten, so check `calls` before indexing `values`, which is empty until the
// first call.
struct Report {
    int calls = 0;
    std::vector<std::string> values;
};

// Shared ground for the window's tests. A test scripts the server's replies first, notes the size
// of the server's log, acts on the window, and then waits for the request logged after that mark.
// The window's own delays and animations pass only when the test advances the driver, which is why
// a step that is due a second later can be checked just before and just after its time.
class PyxLoginVCTest : public LoginFormFixture {
protected:
    PyxLoginVCTest() = default;
    // Lets a derived fixture ask for a screen larger than the card, so that touches can land
    // beside it.
    explicit PyxLoginVCTest(host::Size screen) : LoginFormFixture(screen) {}

    // Handed to each golden render of the window; a different colour would show wherever the
    // window lets the backdrop through.
    const host::Color backdrop = host::Color::rgb(80, 80, 80);
    Report succeeded;
    Report failed;
    // A second owner beside the window itself: resetting this pointer frees the controller only
    // once the window has gone too. The helpers below dereference it, so they need an opened
    // window.
    std::shared_ptr<PyxLoginVC> vc;

    void SetUp() override {
        LoginFormFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so missing artwork is
        // reported here and not as a row of golden mismatches.
        ASSERT_TRUE(sdktest::installSdkArtwork());
        // The session is one object for the whole process, so what an earlier test stored in it is
        // put back before a window opens.
        sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
        session.isHideSuspend = false;
        // The password page shows the stored name: none, so the pictures are the same.
        session.setUserName(std::nullopt);
        // With style 2 the window waits for the player. Style 1 together with automatic login
        // would send a request on opening and disturb the tests that count requests.
        session.setLoginStyle(2);
        session.setIsNotAutoLogin(false);
        // With no stored id, a notice id kept by an earlier test cannot make a new notice count as
        // already seen.
        session.setNoticeId(JsonValue());
        JsonValue account{JsonValue::Object()};
        account.set("name", kPlayer);
        account.set("password", kSecret);
        ASSERT_TRUE(server.control("account", account));
        JsonValue subs{JsonValue::Object()};
        subs.set("name", kPlayer);
        // Two rows, so the chooser's list can be checked by its size; the first one, sub1, is the
        // row the tests tap.
        subs.set("subs",
                 JsonValue::Array{subAccount("小号一", "sub1", "0"), subAccount("小号二", "sub2", "1")});
        ASSERT_TRUE(server.control("subaccounts", subs));
    }

    // Handles the three ways a test can end: the window still open, the window closed by a
    // completed login (no key window left), and the controller already dropped by close().
    void TearDown() override {
        // A window still open owns its controller: close it so both go.
        if (vc && vc->keyWindow()) {
            vc->goBackToPreviousWindow();
            driver.advance(1.0);
        }
        vc.reset();
        // A completed login leaves this shared button behind with its heartbeat timer running;
        // destroying it keeps the timer out of the next test.
        sdk::DovHelperBtn::destroyShared();
        sdk::ShareVale::sharedInstance().setUserName(std::nullopt);
    }

    // Builds one chooser row. The signature is derived from the username, so sub1 carries
    // "sign-sub1" and a report shows which row it came from. The fixed login time comes back as
    // the report's first value.
    static JsonValue subAccount(const std::string& nickname, const std::string& username, const char* last) {
        JsonValue value{JsonValue::Object()};
        value.set("nickname", nickname);
        value.set("username", username);
        value.set("sign", "sign-" + username);
        value.set("login_time", "1765801234");
        value.set("lasttime", last);
        return value;
    }

    // Opens the window and lets its opening finish. The callbacks capture the fixture, and the
    // counters are not reset here, so a test that opens several windows adds up their reports. A
    // failed ASSERT leaves only this helper, not the calling test.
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
        // `rz` decides whether the real-name form comes first, while `nrz` is the status that a
        // completed login reports. With rz "0" and nrz "1" the session holds "0" after the login
        // and "1" once the chooser is done, so the tests can tell the two apart.
        JsonValue reply{JsonValue::Object()};
        // The pairs mix numbers and text on purpose: `z` and `frz` go out as JSON numbers, the
        // others as strings.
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

    // Looks for the controller's window among those the kit currently lists, so a window that is
    // still referenced but no longer listed counts as closed. The inner null test keeps an empty
    // entry from matching a controller without a window.
    bool windowShown() const {
        for (const auto& window : host::ViewKit::current()->windows())
            if (window.get() == vc->keyWindow().get())
                return vc->keyWindow() != nullptr;
        return false;
    }

    // Tags 10, 11 and 12 stand for the phone, password and one-tap pages, at pager offsets 0, 300
    // and 600. The result is dereferenced unchecked, so pass one of these tags.
    host::Button& modeButton(int tag) {
        return static_cast<host::Button&>(*vc->btnsView()->viewWithTag(tag));
    }

    // The id and content are JSON values, not strings, so that a test can send the same id as a
    // number or as text, and a null content.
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

    // Searches the controller's children by type, since the notice page is a child only while it
    // shows; null therefore means that no notice is up.
    sdk::PyxNoticeVC* notice() const {
        for (const auto& child : vc->children())
            if (auto* page = dynamic_cast<sdk::PyxNoticeVC*>(child.get()))
                return page;
        return nullptr;
    }

    // The order matters: the window's closing needs its second to finish before the fixture lets
    // go of the controller. Afterwards `vc` is null until the next open().
    void close() {
        vc->goBackToPreviousWindow();
        driver.advance(1.0);
        vc.reset();
    }

    // Returns the album's files as a set, so a test can take it before and after an action and
    // compare. The error code makes a folder that does not exist yet read as empty where the plain
    // iterator would throw.
    static std::set<std::string> pictures() {
        std::set<std::string> found;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(host::PhotoAlbum::folder(), ignored))
            found.insert(entry.path().string());
        return found;
    }

    // Counts the requests to one path from the log index `from` on. It first lets pending traffic
    // end and runs what the replies queued, so a count of 0 means that nothing has been sent so
    // far. It does not advance the driver: a step that waits for the clock stays uncounted until
    // the test moves time.
    std::size_t requests(const std::string& path, std::size_t from) const {
        sdk::HttpSession::shared().waitForIdle(10);
        host::MainQueue::main().drain();
        std::size_t count = 0;
        const auto log = server.log();
        for (std::size_t i = from; i < log.size(); ++i)
            count += log[i]["path"].text() == path;
        return count;
    }

    // Looks under the card only, by identifier, so an overlay placed elsewhere in the window does
    // not count.
    bool overlayOnCard() const {
        return find(*vc->loginView(), sdk::ProgressOverlay::kIdentifier) != nullptr;
    }

    // A password login through the steps, with no notice due, to the chooser's rows.
    void loginToTheChooser() {
        // The stored id equals the scripted one and the status is 2, so the notice is skipped and
        // the steps go straight to the list of sub-accounts.
        sdk::ShareVale::sharedInstance().setNoticeId(7);
        scriptNotice(2, 7, "公告");
        scriptLogin("0");
        std::size_t before = server.log().size();
        vc->pwdLoginWithName(kPlayer, kSecret);
        settle("login/dologin", before);
        // A new mark after the login: the second that follows runs the notice step and the list
        // request, and the list is waited for from here.
        before = server.log().size();
        driver.advance(1.0);
        settle(sdk::PyxSubView::kListPath, before);
        vc->subNameView()->tableView()->layoutIfNeeded();
        ASSERT_EQ(vc->subNameView()->dataSource().size(), 2u);
    }

    // Taps the chooser's first row and lets the card slide out.
    void chooseTheFirstRow() {
        // The layout pass comes before the row is fetched, because the cell is dereferenced at
        // once. What follows depends on the server: its own answer completes the login, a scripted
        // refusal brings up a dialog.
        vc->subNameView()->tableView()->layoutIfNeeded();
        const std::size_t before = server.log().size();
        driver.tap(*vc->subNameView()->tableView()->cellForRow(0));
        settle(sdk::PyxSubView::kChoosePath, before);
        driver.advance(1.0);
    }

    // The phone page filled in by the player: number, code and the agreement ticked.
    void fillPhonePage(const std::string& phone, const std::string& code) {
        // Can be called again on a page that is already filled in. The fields are emptied first,
        // so that a second number or code is not typed after the old one.
        ASSERT_NE(vc->phoneView(), nullptr);
        sdk::PyxPhoneLoginView& page = *vc->phoneView();
        page.phoneF()->setText("");
        page.codeF()->setText("");
        type(*page.phoneF(), phone);
        type(*page.codeF(), code);
        // The tick is a toggle: tapping it when it is already set, as on a second attempt, would
        // withdraw the agreement.
        if (!page.protocolBtn()->isSelected())
            driver.tap(*page.protocolBtn());
    }
};

// The window over a game frame bigger than the card, with the game's touch sink under it.
class LoginWindowOverGameTest : public PyxLoginVCTest {
protected:
    LoginWindowOverGameTest() : PyxLoginVCTest(host::Size{480, 400}) {}
};

// Follows one login by touch from end to end, checking after each stage what the session holds and
// which requests have gone out.
TEST_F(PyxLoginVCTest, PasswordLoginRunsThroughNoticeAndChooserToTheReport) {
    open();
    driver.tap(modeButton(11));
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/login-window-password", {8, 60}));
    type(*vc->pwdView()->nameF(), kPlayer);
    type(*vc->pwdView()->pwdF(), kSecret);
    // Status 1 shows the notice whatever id is stored. Both replies are scripted before the tap,
    // since the steps after the login ask for the notice without further input.
    scriptNotice(1, 9, "今晚维护");
    scriptLogin("0");
    std::size_t before = server.log().size();
    driver.tap(outlet(*vc->pwdView(), "loginBtn"));
    settle("login/dologin", before);
    EXPECT_TRUE(overlayOnCard());
    // 0.9 s and later another 0.1 s bracket the one-second wait: no notice request before it ends,
    // one right after.
    driver.advance(0.9);
    EXPECT_EQ(requests("Sdkmsg/getmsg", before), 0u) << "the steps wait a second";
    sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
    // The session is filled as soon as the reply is handled, ahead of the notice and the chooser.
    EXPECT_EQ(session.userName(), std::string(kPlayer));
    EXPECT_EQ(session.passWord(), std::string(kSecret));
    EXPECT_EQ(session.isRz(), std::string("0"));
    EXPECT_EQ(session.loginStyle(), 1);
    EXPECT_EQ(session.sid(), std::string("sid-1"));

    driver.advance(0.1);
    settle("Sdkmsg/getmsg", before);
    ASSERT_TRUE(notice());
    // The notice takes the card's place; the card returns when the notice is closed.
    EXPECT_TRUE(vc->loginView()->isHidden());
    // The id is stored when the notice appears, not when the player closes it.
    EXPECT_EQ(session.noticeId().textForm(), "9");
    driver.advance(1.0);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/login-window-notice", {8, 60}));

    // Closing the notice is what requests the sub-accounts, so the mark is set just before that
    // tap.
    before = server.log().size();
    driver.tap(outlet(notice()->view(), "closeBtn"));
    settle(sdk::PyxSubView::kListPath, before);
    EXPECT_FALSE(notice());
    ASSERT_FALSE(vc->loginView()->isHidden());
    vc->subNameView()->tableView()->layoutIfNeeded();
    ASSERT_EQ(vc->subNameView()->dataSource().size(), 2u);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/login-window-chooser", {8, 60}));

    before = server.log().size();
    driver.tap(*vc->subNameView()->tableView()->cellForRow(0));
    EXPECT_EQ(settle(sdk::PyxSubView::kChoosePath, before)["xh"].text(), "sub1");
    driver.advance(1.0);
    ASSERT_EQ(succeeded.calls, 1);
    // The values come from the chosen row and the login reply: the row's login time, its username,
    // its signature, and the login's `nrz`.
    EXPECT_EQ(succeeded.values, (std::vector<std::string>{"1765801234", "sub1", "sign-sub1", "1"}));
    EXPECT_EQ(failed.calls, 0);
    EXPECT_EQ(session.subUserName(), std::string("sub1"));
    // Completion replaces the "0" stored after the login with the status that was reported.
    EXPECT_EQ(session.isRz(), std::string("1"));
    EXPECT_FALSE(sdk::DovHelperBtn::shared().isHidden());
    EXPECT_EQ(sdk::DovHelperBtn::shared().superview(), &driver.kit().gameWindow());
    EXPECT_EQ(sdk::DovHelperBtn::shared().loginData, vc->loginData());
    EXPECT_FALSE(windowShown());
    // Completing the login closes the window without help from the test, which is why TearDown
    // finds nothing left to close.
    EXPECT_FALSE(vc->keyWindow());

    // The heartbeat's first tick comes at once but reports nothing; the first report is 120 s on.
    // (`before` is from the tap on the row, ahead of the heartbeat's start.)
    EXPECT_EQ(requests("login/setTime", before), 0u);
    // One second has already passed since the tap on the row, so this reaches 119 s after it,
    // short of 120 even if the heartbeat started with the tap itself.
    driver.advance(118.0);
    EXPECT_EQ(requests("login/setTime", before), 0u);
    // Now 121 s after the tap, which is past the first report even if the heartbeat started only
    // at the end of the card's slide.
    driver.advance(2.0);
    EXPECT_TRUE(sdktest::runUntil([&] { return requests("login/setTime", before) == 1; }, 10.0));
    for (const auto& entry : server.log())
        if (entry["path"].text() == "login/setTime") {
            // The heartbeat names the main account, not the sub-account that was chosen.
            EXPECT_EQ(entry["request"]["n"].text(), kPlayer);
        }
}

// Checks that the pager's offset, the selected button and the indicator stay in step, whether the
// page changes by a button, by a scroll that has ended, or by a finger.
TEST_F(PyxLoginVCTest, PagerButtonsAndSwipes) {
    open();
    host::ScrollView& pager = *vc->scrollView();
    driver.tap(modeButton(10));
    EXPECT_EQ(vc->nowBtn(), vc->oneBtn()) << "the selected button does nothing";
    EXPECT_EQ(pager.contentOffset().x, 0);
    driver.tap(modeButton(12));
    // Pages are 300 wide, so the third one, with tag 12, starts at 2 x 300 = 600.
    EXPECT_EQ(pager.contentOffset().x, 600) << "at once, without animation";
    EXPECT_EQ(vc->nowBtn(), &modeButton(12));
    EXPECT_TRUE(modeButton(12).isSelected());
    EXPECT_FALSE(modeButton(10).isSelected());
    EXPECT_EQ(vc->indicator()->center().x, modeButton(12).center().x);

    // Moves the pager and then calls its end-of-scroll handler directly, which tests the handler
    // without a gesture: offset 300 is page 1, so button 11 must become the current one.
    pager.setContentOffset({300, 0});
    vc->didEndDecelerating(pager);
    EXPECT_EQ(vc->nowBtn()->tag(), 11);
    EXPECT_EQ(vc->indicator()->center().x, modeButton(11).center().x);

    // A finger's swipe leftwards from page 0, below the page's controls, ends on page 1.
    driver.tap(modeButton(10));
    // The finger travels from x 280 to x 100, that is 180 of the page's 300 points, and the pager
    // then settles on the next page.
    driver.drag({{280, 295}, {230, 295}, {160, 295}, {100, 295}});
    driver.advance(1.0);
    EXPECT_EQ(pager.contentOffset().x, 300);
    EXPECT_EQ(vc->nowBtn()->tag(), 11);
    EXPECT_TRUE(modeButton(11).isSelected());
    EXPECT_FALSE(modeButton(10).isSelected());
    EXPECT_EQ(vc->indicator()->center().x, modeButton(11).center().x);
}

// Opens one window for each combination of style and automatic login and counts the login requests
// that opening alone produces.
TEST_F(PyxLoginVCTest, AutomaticLoginOnlyWithStyleOneAndAutoLoginOn) {
    struct Row {
        int style;
        bool notAuto;
        bool sent;
    };
    // All four combinations of the two settings; only style 1 with automatic login not switched
    // off sends a request.
    const Row rows[] = {{1, false, true}, {1, true, false}, {2, false, false}, {2, true, false}};
    sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
    for (const Row& row : rows) {
        // The stored account is set in each round, before the window opens, because opening is the
        // moment at which it may be used.
        session.setUserName(std::string(kPlayer));
        session.setPassWord(std::string(kSecret));
        session.setLoginStyle(row.style);
        session.setIsNotAutoLogin(row.notAuto);
        const std::size_t before = server.log().size();
        open();
        // Waiting for the traffic to end also covers the rounds that must send nothing; there is
        // no request to wait for by name.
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
        // Two seconds outlast the one-second wait after an accepted login, so a step from this
        // round cannot run into the next window.
        driver.advance(2.0);
        vc.reset();
    }
}

// Two failures in one window: a refusal that carries the server's own message, then a reply that
// is cut off. Each one calls the failure callback once and leaves the window open for another
// attempt.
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
    // Without a usable reply there is no message from the server, so the window reports its own
    // text with code 501.
    EXPECT_EQ(failed.values, (std::vector<std::string>{"服务器错误", "501"}));
    EXPECT_EQ(succeeded.calls, 0);
    EXPECT_TRUE(windowShown());
}

// Runs the registration twice, with the photo album open and then denied, because saving the
// picture decides when the login follows.
TEST_F(PyxLoginVCTest, RegistrationSavesAPrivatePictureThenLogsIn) {
    host::Settings& settings = sdk::ShareVale::sharedInstance().settings();
    for (const bool refused : {false, true}) {
        // Set before the window opens; in the second round it makes the album refuse the picture.
        settings.setBool(host::PhotoAlbum::kAccessDeniedKey, refused);
        // The first round's login would log the second window in by itself.
        sdk::ShareVale::sharedInstance().setLoginStyle(2);
        clearToasts();
        open();
        // The first round leaves its account on the server, and a name that is already registered
        // would be refused, so the second round needs another one.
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
            // Without access there is no file and no message about saving, yet the login must
            // still go out, and without the second's wait.
            EXPECT_TRUE(added.empty());
            EXPECT_FALSE(toasted(PyxLoginVC::kSaved));
            EXPECT_EQ(requests("login/dologin", before), 1u) << "at once";
        } else {
            // Exactly one new file; the count is asserted because the next lines use the set's
            // first element.
            ASSERT_EQ(added.size(), 1u);
            struct stat info {};
            ASSERT_EQ(::stat(added.begin()->c_str(), &info), 0);
            // The mask drops the file-type bits from the mode. 0600 leaves reading and writing to
            // the owner alone, as the picture shows a password.
            EXPECT_EQ(info.st_mode & 0777, 0600u);
            EXPECT_TRUE(toasted(PyxLoginVC::kSaved));
            EXPECT_EQ(requests("login/dologin", before), 0u) << "a second later";
            driver.advance(1.0);
            EXPECT_EQ(requests("login/dologin", before), 1u);
        }
        EXPECT_EQ(sdk::ShareVale::sharedInstance().userName(), name);
        close();
    }
    // The denial lives in the shared settings, not in the window, so it has to be lifted for the
    // tests that follow.
    settings.setBool(host::PhotoAlbum::kAccessDeniedKey, false);
}

// Registers the name that SetUp has already put on the server. The test starts from the third
// page, so staying there can be told from falling back to the first.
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

// A login with `rz` "1" must stop at the form: the notice is not even requested until the form has
// been accepted.
TEST_F(PyxLoginVCTest, RealNameFormComesBeforeTheNotice) {
    open();
    scriptLogin("1");
    const std::size_t before = server.log().size();
    vc->pwdLoginWithName(kPlayer, kSecret);
    settle("login/dologin", before);
    driver.advance(1.0);
    EXPECT_EQ(vc->rzView()->superview(), vc->loginView());
    EXPECT_TRUE(overlayOnCard()) << "the overlay stays under the form";
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/login-window-real-name", {8, 60}));
    EXPECT_EQ(requests("Sdkmsg/getmsg", before), 0u);

    // The same id with status 2 makes the notice be asked for but not shown, so an accepted form
    // leads straight to the chooser.
    sdk::ShareVale::sharedInstance().setNoticeId(7);
    scriptNotice(2, 7, "公告");
    JsonValue accepted{JsonValue::Object()};
    accepted.set("z", 1);
    accepted.set("b", "认证成功");
    // Differs from the "1" in the login reply, so the final report shows which of the two statuses
    // was used.
    accepted.set("nrz", "2");
    scriptedReply("login/idcheck", accepted);
    type(outlet(*vc->rzView(), "nameF"), "张三");
    type(outlet(*vc->rzView(), "codeF"), "110101199001011234");
    driver.tap(outlet(*vc->rzView(), "doCommit"));
    // The mark is still the one from before the login, so the count that follows covers the whole
    // run: one notice request in all.
    settle(sdk::PyxSubView::kListPath, before);
    EXPECT_EQ(requests("Sdkmsg/getmsg", before), 1u);
    EXPECT_FALSE(vc->rzView()->superview());
    EXPECT_FALSE(overlayOnCard());
    chooseTheFirstRow();
    ASSERT_EQ(succeeded.calls, 1);
    EXPECT_EQ(succeeded.values[3], "2") << "the submission's status, not the login's";
    EXPECT_EQ(sdk::ShareVale::sharedInstance().isRz(), std::string("2"));
}

// Calls the notice step directly, without a login, and reads the outcome from three signs: the
// notice page, the stored id, and whether the sub-accounts were requested.
TEST_F(PyxLoginVCTest, NoticeShowsWhenDue) {
    struct Row {
        int status;
        JsonValue id;
        JsonValue content;
        bool shown;
        // The id expected in the session afterwards: it changes only when a notice with another id
        // is shown.
        int storedAfter;
    };
    const Row rows[] = {
        {1, 7, "公告", true, 7},             // status 1: always
        {2, 7, "公告", false, 7},            // the same id: skipped
        {2, "7", "公告", false, 7},          // the same id as text: skipped, by value
        {2, 8, "公告", true, 8},             // a new id
        {1, 9, JsonValue::null(), false, 7}, // no content: never, and the id stays
    };
    sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
    for (const Row& row : rows) {
        // Reset in each round, because a notice that was shown replaces the stored id and would
        // alter the next row's starting point.
        session.setNoticeId(7);
        open();
        scriptNotice(row.status, row.id, row.content);
        const std::size_t before = server.log().size();
        vc->ShowOrHideNotice();
        settle("Sdkmsg/getmsg", before);
        const std::string id = row.id.textForm();
        EXPECT_EQ(notice() != nullptr, row.shown) << id;
        EXPECT_EQ(session.noticeId().textForm(), std::to_string(row.storedAfter)) << id;
        // A notice on screen holds the chooser back until it is closed; a skipped one requests the
        // list at once.
        EXPECT_EQ(requests(sdk::PyxSubView::kListPath, before), row.shown ? 0u : 1u) << id;
        close();
    }
    open();
    // With the reply cut off there is neither a status nor an id to judge by, and the player must
    // still reach the chooser.
    scriptCut("Sdkmsg/getmsg");
    const std::size_t before = server.log().size();
    vc->ShowOrHideNotice();
    settle("Sdkmsg/getmsg", before);
    EXPECT_EQ(requests(sdk::PyxSubView::kListPath, before), 1u) << "a failed notice goes on to the chooser";
    EXPECT_FALSE(overlayOnCard());
}

// A wrong code first and the right one afterwards, on the same page of the same window.
TEST_F(PyxLoginVCTest, PhoneCodeLoginAndItsRefusal) {
    const std::string phone = "13800138000";
    JsonValue sms{JsonValue::Object()};
    sms.set("phone", phone);
    sms.set("code", "246810");
    ASSERT_TRUE(server.control("sms", sms));
    open();
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/login-window-phone", {8, 60}));
    ASSERT_NE(vc->phoneView(), nullptr);
    sdk::PyxPhoneLoginView& page = *vc->phoneView();
    type(*page.phoneF(), phone);
    std::size_t before = server.log().size();
    driver.tap(outlet(page, "getCode"));
    EXPECT_EQ(settle("Sdkhome/yzm", before)["sj"].text(), phone);

    // Any code other than the registered 246810 would do; the request carries it in `i`, which
    // shows that the typed text was sent.
    fillPhonePage(phone, "000000");
    before = server.log().size();
    driver.tap(outlet(page, "loginBtn"));
    EXPECT_EQ(settle("Login/telregister", before)["i"].text(), "000000");
    ASSERT_EQ(failed.calls, 1);
    // A refused code reports the server's text with code "0", unlike the 501 of a missing reply.
    EXPECT_EQ(failed.values, (std::vector<std::string>{"验证码错误", "0"}));
    EXPECT_TRUE(toasted("验证码错误"));
    EXPECT_FALSE(overlayOnCard());
    EXPECT_TRUE(windowShown());

    // The page still holds the first attempt, so the helper clears both fields and leaves the tick
    // as it is.
    fillPhonePage(phone, "246810");
    before = server.log().size();
    driver.tap(outlet(page, "loginBtn"));
    settle("Login/telregister", before);
    EXPECT_EQ(failed.calls, 1);
    EXPECT_TRUE(overlayOnCard()) << "up until the steps after the login";
    EXPECT_EQ(sdk::ShareVale::sharedInstance().userName(), phone);
    // A phone login is stored with the same style as a password login, in place of the 2 from
    // SetUp.
    EXPECT_EQ(sdk::ShareVale::sharedInstance().loginStyle(), 1);
    // The code button's countdown holds the button until it runs out.
    driver.advance(30.0);
}

// The server holds its reply back for 15 s and the client gives up before that. Afterwards the
// session must be untouched and the same page good for another attempt.
TEST_F(PyxLoginVCTest, StalledPhoneCodeLoginTimesOutAndLeavesTheWindowUsable) {
    const std::string phone = "13900139000";
    JsonValue sms{JsonValue::Object()};
    sms.set("phone", phone);
    sms.set("code", "135790");
    ASSERT_TRUE(server.control("sms", sms));
    sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
    // Values from an earlier session, so that a failed login which overwrote them would be
    // noticed.
    session.setUserName(std::string("earlier_player"));
    session.setSid(std::string("sid-earlier"));
    open();
    fillPhonePage(phone, "135790");
    JsonValue stall{JsonValue::Object()};
    stall.set("path", "Login/telregister");
    stall.set("delay", 15);
    ASSERT_TRUE(server.control("next", stall));
    std::size_t before = server.log().size();
    driver.tap(outlet(*vc->phoneView(), "loginBtn"));
    // Waits until the server has logged the request, so that the second tap falls while the first
    // login is certainly in flight.
    ASSERT_TRUE(sdktest::runUntil([&] { return server.log().size() > before; }));
    EXPECT_TRUE(overlayOnCard());
    // The overlay takes the second tap: one request in flight.
    driver.tap(outlet(*vc->phoneView(), "loginBtn"));
    ASSERT_TRUE(sdktest::runUntil([&] { return failed.calls > 0; }, 30.0));
    EXPECT_EQ(requests("Login/telregister", before), 1u);
    EXPECT_EQ(failed.values, (std::vector<std::string>{"服务器错误", "501"}));
    EXPECT_TRUE(toasted("服务器错误"));
    EXPECT_FALSE(overlayOnCard());
    EXPECT_TRUE(windowShown());
    EXPECT_EQ(session.userName(), std::string("earlier_player"));
    EXPECT_EQ(session.sid(), std::string("sid-earlier"));
    EXPECT_EQ(session.loginStyle(), 2);
    // The typed number and code survive the failure, and the retry below relies on that: it taps
    // the button without filling in anything.
    EXPECT_EQ(vc->phoneView()->phoneF()->text(), phone);
    EXPECT_EQ(vc->phoneView()->codeF()->text(), "135790");

    before = server.log().size();
    driver.advance(1.0);
    driver.tap(outlet(*vc->phoneView(), "loginBtn"));
    settle("Login/telregister", before);
    // Still the one failure from the stalled attempt: the retry added none.
    EXPECT_EQ(failed.calls, 1);
    EXPECT_EQ(session.userName(), phone);
    EXPECT_EQ(session.loginStyle(), 1);
}

// Goes from the proposed name through the registration and the saved picture to the login that
// follows by itself.
TEST_F(PyxLoginVCTest, OneTapPageRegistersTheProposedName) {
    JsonValue proposal{JsonValue::Object()};
    proposal.set("z", 1);
    proposal.set("b", "vs246810");
    // Scripted before the window opens, because opening it already asks for the proposal.
    scriptedReply(sdk::PyxRandomLoginView::kProposalPath, proposal);
    std::size_t before = server.log().size();
    open();
    settle(sdk::PyxRandomLoginView::kProposalPath, before);
    driver.tap(modeButton(12));
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/login-window-one-tap", {8, 60}));
    ASSERT_NE(vc->randomView(), nullptr);
    sdk::PyxRandomLoginView& page = *vc->randomView();
    // The page filled in the name by itself; the test adds only the password and the agreement.
    EXPECT_EQ(page.nameF()->text(), "vs246810");
    type(*page.pwdF(), "pass1234");
    driver.tap(*page.protocolBtn());
    const std::set<std::string> earlier = pictures();
    before = server.log().size();
    driver.tap(outlet(page, "loginBtn"));
    const JsonValue sent = settle("login/register", before);
    EXPECT_EQ(sent["z"].text(), "vs246810");
    EXPECT_EQ(sent["b"].text(), "pass1234");
    host::MainQueue::main().drain();
    std::vector<std::string> added;
    for (const std::string& path : pictures())
        if (!earlier.count(path))
            added.push_back(path);
    // Asserted, not merely expected, because the picture is read from the first entry.
    ASSERT_EQ(added.size(), 1u);
    // The picture keeps the new account as the page showed it.
    host::Pixels picture;
    ASSERT_TRUE(host::PngImage::read(added[0], picture));
    EXPECT_TRUE(testsupport::matchesGolden(picture, "sdk/login-one-tap-picture", {8, 60}));
    EXPECT_TRUE(toasted(PyxLoginVC::kSaved));
    // The login waits a second after a saved picture, and then uses the name and password that
    // were just registered.
    driver.advance(1.0);
    const JsonValue login = settle("login/dologin", before);
    EXPECT_EQ(login["z"].text(), "vs246810");
    EXPECT_EQ(login["b"].text(), "pass1234");
    EXPECT_EQ(sdk::ShareVale::sharedInstance().userName(), std::string("vs246810"));
    EXPECT_EQ(failed.calls, 0);
}

// A refused sub-account is not a failed login: neither callback runs, and the player starts again
// from the card in the same window.
TEST_F(PyxLoginVCTest, RefusedChoiceReturnsToTheCardAndALaterLoginCompletes) {
    open();
    loginToTheChooser();
    JsonValue refused{JsonValue::Object()};
    // `a` set to 0 refuses the choice, and `b` is the text that the dialog shows.
    refused.set("a", 0);
    refused.set("b", "该小号已被冻结");
    scriptedReply(sdk::PyxSubView::kChoosePath, refused);
    chooseTheFirstRow();
    // The window's navigation controller, at the root of the login window's tree, presents.
    host::ViewController& presenter = *vc->navigationController();
    // The cast gives null both when nothing is presented and when it is something other than an
    // alert, so one assertion covers the two.
    auto* dialog = dynamic_cast<host::AlertController*>(presenter.presentedViewController());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), sdk::PyxSubView::kAlertTitle);
    EXPECT_EQ(dialog->message(), "该小号已被冻结");
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/login-window-refused", {8, 60}));
    // Runs the confirming action through the dialog itself, found by its title and not by its
    // position.
    for (const auto& action : dialog->actions())
        if (action->title() == "确定")
            dialog->runAction(*action);
    driver.advance(1.0);
    EXPECT_FALSE(presenter.presentedViewController());
    EXPECT_FALSE(vc->subNameView()->superview());
    // The old rows are gone, so the two rows that the next login finds must have been loaded
    // afresh.
    EXPECT_TRUE(vc->subNameView()->dataSource().empty());
    EXPECT_FALSE(vc->loginView()->isHidden());
    EXPECT_FALSE(overlayOnCard());
    EXPECT_EQ(succeeded.calls, 0);
    EXPECT_EQ(failed.calls, 0);
    EXPECT_TRUE(windowShown());

    // The scripted refusal was spent on the first choice; this one gets the server's own answer
    // and completes.
    loginToTheChooser();
    chooseTheFirstRow();
    ASSERT_EQ(succeeded.calls, 1);
    EXPECT_EQ(succeeded.values[1], "sub1");
    EXPECT_FALSE(windowShown());
}

// quickLogin takes no arguments: the name and password in the request must come from the session,
// where the test has put them.
TEST_F(PyxLoginVCTest, QuickLoginUsesTheStoredAccount) {
    sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
    session.setUserName(std::string(kPlayer));
    session.setPassWord(std::string(kSecret));
    open();
    const std::size_t before = server.log().size();
    EXPECT_EQ(requests("login/dologin", before), 0u) << "login style 2: nothing at opening";
    scriptLogin("0");
    vc->quickLogin();
    const JsonValue sent = settle("login/dologin", before);
    EXPECT_EQ(sent["z"].text(), kPlayer);
    EXPECT_EQ(sent["b"].text(), kSecret);
    EXPECT_EQ(session.loginStyle(), 1);
    EXPECT_EQ(session.sid(), std::string("sid-1"));
    // The login data exists as soon as the reply has been handled, while the overlay is still up
    // for the steps that follow.
    ASSERT_TRUE(vc->loginData());
    EXPECT_TRUE(overlayOnCard());
}

// Closes the window while its login request is unanswered, then lets the reply arrive.
TEST_F(PyxLoginVCTest, AReplyAfterTheWindowClosedDoesNothing) {
    open();
    JsonValue late{JsonValue::Object()};
    late.set("path", "login/dologin");
    late.set("delay", 0.5);
    ASSERT_TRUE(server.control("next", late));
    const std::size_t before = server.log().size();
    vc->pwdLoginWithName(kPlayer, kSecret);
    // Closing must wait until the server has the request; otherwise there might be no late reply
    // to test.
    ASSERT_TRUE(sdktest::runUntil([&] { return server.log().size() > before; }));
    // A weak pointer observes the controller without owning it. A pending request that held a
    // strong reference would keep it alive and fail the check after close().
    const std::weak_ptr<PyxLoginVC> released = vc;
    close();
    EXPECT_TRUE(released.expired()) << "the closed window lets its controller go";
    sdk::HttpSession::shared().waitForIdle(10);
    host::MainQueue::main().drain();
    // Longer than the second after which an accepted login would have gone on to the notice.
    driver.advance(2.0);
    EXPECT_EQ(succeeded.calls + failed.calls, 0);
    // Still SetUp's value: an accepted login would have stored 1.
    EXPECT_EQ(sdk::ShareVale::sharedInstance().loginStyle(), 2);
    EXPECT_EQ(requests("Sdkmsg/getmsg", before), 0u);
}

TEST_F(LoginWindowOverGameTest, SwallowsTouchesUntilTheLoginCompletes) {
    // The player switched the floating button off: the login leaves it hidden, the heartbeat runs.
    sdk::ShareVale::sharedInstance().isHideSuspend = true;
    open();
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/login-window-over-game", {8, 60}));
    // A tap in the corner beside the card, a drag along the bottom edge and a tap on the card
    // itself: the open window has to take all three, so that the game counts no touch.
    driver.tapAt({10, 10});
    driver.drag({{20, 380}, {200, 380}});
    driver.tap(*vc->loginView());
    EXPECT_EQ(game.began, 0);
    loginToTheChooser();
    chooseTheFirstRow();
    ASSERT_EQ(succeeded.calls, 1);
    ASSERT_FALSE(windowShown());
    // The same point as before the login, now without a window over it, so exactly this one touch
    // reaches the game.
    driver.tapAt({10, 10});
    EXPECT_EQ(game.began, 1);
    EXPECT_TRUE(sdk::DovHelperBtn::shared().isHidden());
    // Hiding the button must not stop its timer, which carries the heartbeat.
    ASSERT_TRUE(sdk::DovHelperBtn::shared().timer);
    EXPECT_FALSE(sdk::DovHelperBtn::shared().timer->isCancelled());
}

TEST_F(PyxLoginVCTest, AgreementAndRealNamePages) {
    open();
    host::NavigationController& nav = *vc->navigationController();
    EXPECT_TRUE(nav.isNavigationBarHidden());
    // Each step ends with a frame, whose layout pass places the bar and the pages.
    const auto step = [this] {
        driver.advance(1.0);
        driver.render();
    };
    // The phone and one-tap pages, which both link to the agreement; each round pushes the page
    // and comes back, so the second also starts from a hidden bar.
    for (const int mode : {10, 12}) {
        driver.tap(modeButton(mode));
        // The cast gives both branches of the conditional a common type, since the two pages are
        // different classes.
        host::View* form = mode == 10 ? static_cast<host::View*>(vc->phoneView()) : vc->randomView();
        ASSERT_NE(form, nullptr);
        driver.tap(outlet(*form, "goToWebVc"));
        step();
        auto* page = dynamic_cast<sdk::PyxSuWebVC*>(nav.topViewController());
        ASSERT_TRUE(page) << mode;
        EXPECT_EQ(page->name, PyxLoginVC::kAgreementTitle);
        EXPECT_EQ(page->url, server.baseURL() + PyxLoginVC::kAgreementPath);
        EXPECT_TRUE(page->isShowSuperVc);
        EXPECT_FALSE(nav.navigationBar().isHidden()) << "the pushed page has a bar";
        driver.tap(page->backBtn());
        step();
        EXPECT_EQ(nav.topViewController(), vc.get());
        EXPECT_TRUE(nav.navigationBar().isHidden());
        // After the return the view must start at the top again, with no room left for the bar.
        EXPECT_EQ(vc->view().frame().y, 0);
    }

    // On the card, as a login that demands the real name puts it.
    vc->loginView()->addSubview(vc->rzView()->shared_from_this());
    driver.tap(outlet(*vc->rzView(), "showDetail"));
    EXPECT_EQ(vc->webView()->superview(), vc->rzView());
    EXPECT_EQ(vc->webView()->name(), PyxLoginVC::kDetailTitle);
    EXPECT_EQ(vc->webView()->url(), server.baseURL() + PyxLoginVC::kDetailPath);
    EXPECT_FALSE(vc->webView()->isShowMore());

    // Reuses the form's web view for another page. This address is taken as given, while the
    // detail page's path is appended to the server's base; only here is `isShowMore` on.
    vc->goToReceiveWebVcWithUrl("https://box.example/reward");
    EXPECT_EQ(vc->webView()->superview(), vc->rzView());
    EXPECT_EQ(vc->webView()->name(), PyxLoginVC::kReceiveTitle);
    EXPECT_EQ(vc->webView()->url(), "https://box.example/reward");
    EXPECT_TRUE(vc->webView()->isShowMore());
}

} // namespace

namespace {

// Pages and steps whose nib gives no view of their class: the window opens and goes on
// without them.
TEST_F(PyxLoginVCTest, PagesAndStepsWithoutTheirViewAreLeftOut) {
    sdk::LoginLayouts::registerAll();
    sdk::PyxLoginWebView::registerLayout();
    {
        // Each BrokenNib lasts for its block: the form that is missing in the second block is
        // there again in the third.
        sdktest::BrokenNib noPhone("PyxPhoneLoginView");
        sdktest::BrokenNib noPassword("PyxPwdLoginView");
        open();
        EXPECT_EQ(vc->phoneView(), nullptr);
        EXPECT_EQ(vc->pwdView(), nullptr);
        // The page whose layout is intact must still be built and placed in the pager beside the
        // two gaps.
        ASSERT_NE(vc->randomView(), nullptr);
        EXPECT_EQ(vc->randomView()->superview(), vc->scrollView());
        close();
    }

    // A demanded real-name form that cannot show takes the overlay down; the pages stay.
    {
        sdktest::BrokenNib noForm("PyxLoginRzView");
        open();
        scriptLogin("1");
        const std::size_t before = server.log().size();
        vc->pwdLoginWithName(kPlayer, kSecret);
        settle("login/dologin", before);
        driver.advance(1.0);
        EXPECT_EQ(vc->rzView(), nullptr);
        EXPECT_FALSE(overlayOnCard());
        EXPECT_FALSE(vc->loginView()->isHidden());
        // The detail page belongs inside the form, so without a form this call must simply have no
        // effect.
        vc->goToDetailWebVc();
        // The login stops at the missing form: the demand for a real name is not skipped by going
        // on to the notice.
        EXPECT_EQ(requests("Sdkmsg/getmsg", before), 0u);
        close();
    }

    // No chooser: after the notice the card comes back with the pages.
    {
        sdktest::BrokenNib noChooser("PyxSubView");
        sdktest::BrokenNib noWeb("PyxLoginWebView");
        // The login above made the next window log in by itself on opening, a request racing
        // the scripted replies below: this window starts as the first did.
        sdk::ShareVale::sharedInstance().setLoginStyle(2);
        open();
        sdk::ShareVale::sharedInstance().setNoticeId(7);
        // Status 2 with the stored id means no notice page, so the next step is the chooser that
        // cannot be built.
        scriptNotice(2, 7, "公告");
        scriptLogin("0");
        const std::size_t before = server.log().size();
        vc->pwdLoginWithName(kPlayer, kSecret);
        settle("login/dologin", before);
        driver.advance(1.0);
        settle("Sdkmsg/getmsg", before);
        EXPECT_EQ(vc->subNameView(), nullptr);
        EXPECT_FALSE(vc->loginView()->isHidden());
        EXPECT_FALSE(overlayOnCard());
        ASSERT_NE(vc->rzView(), nullptr);
        // The form exists but its web view does not, so the number of subviews must stay the same
        // across the call.
        const std::size_t views = vc->rzView()->subviews().size();
        vc->goToReceiveWebVcWithUrl("https://box.example/reward");
        EXPECT_EQ(vc->rzView()->subviews().size(), views);
        EXPECT_EQ(succeeded.calls, 0);
    }
}

} // namespace
