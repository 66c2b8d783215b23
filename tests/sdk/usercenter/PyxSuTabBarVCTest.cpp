// The user centre's tab bar: opening from the floating button after a login through the
// channel adapter, the five tabs, the signed task page checked by the fake server, the
// logout relay and the dismiss override.

#include "sdk/usercenter/UserCentreFixture.h"

#include "sdk/core/URLEncode.h"
#include "sdk/usercenter/PyxSuStrategyVC.h"
#include "sdk/usercenter/PyxSuWelfareVC.h"
#include "sdk/usercenter/PyxSuWebVC.h"

#include "host/app/NotificationCenter.h"
#include "host/net/PercentEncoding.h"
#include "host/storage/Settings.h"
#include "host/stubs/ChannelSdk.h"
#include "host/ui/TabBar.h"
#include "host/ui/WebView.h"
#include "support/GoldenImage.h"

#include <openssl/md5.h>

#include <cstdio>
#include <map>

namespace {

// The query of an address, decoded.
std::map<std::string, std::string> queryOf(const std::string& address) {
    // Pairs are split before they are decoded, so an escaped separator stays inside its value:
    // "p?a=1&b=x%26y" gives a = "1" and b = "x&y". The first '=' ends the name, a pair without one
    // is dropped, and a repeated name keeps its last value.
    std::map<std::string, std::string> fields;
    const std::size_t start = address.find('?');
    if (start == std::string::npos)
        return fields;
    std::size_t at = start + 1;
    // The start may equal the size when the address ends in '?' or '&'; substr() then gives an
    // empty pair, which is skipped. After the last pair the start is size + 1, and the loop ends.
    while (at <= address.size()) {
        std::size_t end = address.find('&', at);
        if (end == std::string::npos)
            end = address.size();
        const std::string pair = address.substr(at, end - at);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos)
            fields[host::percentDecode(pair.substr(0, equals), false)] =
                host::percentDecode(pair.substr(equals + 1), false);
        at = end + 1;
    }
    return fields;
}

// Python's hashlib.md5(text).hexdigest(), run by the interpreter itself.
std::string pythonMd5(const std::string& text) {
    // The expected sign comes from a second implementation, so an error in the SDK's digest cannot
    // hide in the test. If the pipe cannot be opened the result is empty and the comparison fails.
    std::string output;
    const std::string script = "import hashlib,sys; print(hashlib.md5(sys.stdin.buffer.read()).hexdigest())";
    const std::string command = "python3 -c '" + script + "'";
    // The "%s" format writes the text without reading percent signs in it as formats and without a
    // newline at the end, either of which would change the digest.
    FILE* pipe = ::popen(("printf '%s' '" + text + "' | " + command).c_str(), "r");
    if (!pipe)
        return output;
    char buffer[128];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    ::pclose(pipe);
    // print() ends its line, and that line end must go before the digest can equal the sign.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

// The tests here look at the tabs by index, with the task page at 2. Its address can be read as
// soon as the centre is open; visitTask() is needed just for what the server received and how it
// judged the sign.
class PyxSuTabBarVCTest : public UserCentreFixture {
protected:
    sdk::PyxSuWebVC* taskPage() const { return tabRoot<sdk::PyxSuWebVC>(2); }

    // Selects the task tab and waits for the server's verdict on its sign.
    sdk::JsonValue visitTask() {
        // The position in the log is taken before the tab is selected, since selecting it is what
        // brings the page's request.
        const std::size_t before = server.log().size();
        centre()->setSelectedIndex(2);
        driver->advance(0.5);
        return settle("Agreement/rw", before);
    }
};

TEST_F(PyxSuTabBarVCTest, AfterALoginThroughTheAdapterTheButtonOpensFiveTabsOnTheProfile) {
    // Declared before the guard, so it is destroyed after it: the channel SDK has let go of the
    // centre by the time the centre is gone. A destructor does this because a failed ASSERT leaves
    // the test early.
    host::NotificationCenter center;
    std::vector<host::Notification> posted;
    host::ChannelSdk::defaultInstance().setNotificationCenter(&center);
    // The channel SDK forgets the centre however the test ends.
    struct CentreGuard {
        ~CentreGuard() { host::ChannelSdk::defaultInstance().setNotificationCenter(nullptr); }
    } guard;
    center.addObserver("", [&](const host::Notification& n) { posted.push_back(n); });
    sdk::ChannelAdapterState::sharedInstance().setHasShowLogin(false);
    sdk::ChannelAdapter& adapter = sdk::ChannelAdapter::defaultChannel();
    ASSERT_EQ(adapter.login(), 0);
    driver->advance(1.0);
    sdk::PyxLoginVC* window = nullptr;
    // Looks for the login page at the front of a navigation controller that is the root of a
    // window. Each such window overwrites the result, so the last one decides, and a different
    // page there leaves null.
    for (const auto& shown : driver->kit().windows())
        if (auto* nav = dynamic_cast<host::NavigationController*>(shown->rootViewController()))
            if (!nav->viewControllers().empty())
                window = dynamic_cast<sdk::PyxLoginVC*>(nav->viewControllers().front().get());
    ASSERT_NE(window, nullptr);
    // Reports the login as successful directly, without typing into the window; the adapter's
    // state and the floating button have to follow from this call.
    window->loginSuccessLogintime("1765801234", kPlayer, "sign-1", nullptr);
    driver->advance(1.0);
    EXPECT_TRUE(host::ChannelCooperation::shared().isLogined);
    ASSERT_FALSE(sdk::DovHelperBtn::shared().isHidden());

    sdk::PyxSuTabBarVC* tabs = openCentre();
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(sdk::DovHelperBtn::shared().isHidden());
    ASSERT_EQ(tabs->viewControllers().size(), 5u);
    std::vector<std::string> titles;
    for (const auto& tab : tabs->viewControllers())
        titles.push_back(tab->tabBarItem().title());
    // The order matters as much as the texts, because tabRoot() and setSelectedIndex() address the
    // tabs by these positions: 0 for the profile, 2 for the task page, 4 for the service page.
    EXPECT_EQ(titles, (std::vector<std::string>{"我的", "福利", "任务", "攻略", "客服"}));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_NE(profile(), nullptr);
    EXPECT_NE(tabRoot<sdk::PyxSuWelfareVC>(1), nullptr);
    EXPECT_NE(tabRoot<sdk::PyxSuStrategyVC>(3), nullptr);
    ASSERT_NE(tabRoot<sdk::PyxSuWebVC>(4), nullptr);
    // The expected address is put together from the stored values, with empty text for a missing
    // channel or app id, so the test holds whatever ids the store has.
    EXPECT_EQ(tabRoot<sdk::PyxSuWebVC>(4)->url,
              server.baseURL() + "sdkservicesdk/sdk_kefu_index?username=uc_player&type=ios&cpsId=" +
                  host::percentEncode(sdk::ShareVale::sharedInstance().chanelid().value_or(""), "-._~") +
                  "&appid=" + sdk::ShareVale::sharedInstance().appID().value_or(""));
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-profile-tab", {8, 80}));

    // The logout from the profile reaches the adapter as state 2.
    posted.clear();
    // The login went through the login window here, so the logout is reported to that window's
    // callback and the fixture's list stays empty. With loggedIn() the same call does fill the
    // list, as the logout relay test shows.
    profile()->doLogout();
    driver->advance(1.0);
    EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{}))
        << "the fixture's callback is not the login window's";
    EXPECT_FALSE(host::ChannelCooperation::shared().isLogined);
    // The list was cleared before the logout, so exactly one notice must have come from it; a
    // relay that posted twice would fail as well as one that posted nothing.
    std::size_t logouts = 0;
    for (const auto& n : posted)
        logouts += n.name == host::ChannelSdk::kLogoutResultNotification;
    EXPECT_EQ(logouts, 1u);
    EXPECT_EQ(centre(), nullptr);
    EXPECT_TRUE(sdk::DovHelperBtn::shared().isHidden());
    EXPECT_EQ(sdk::DovHelperBtn::shared().timer, nullptr);
}

TEST_F(PyxSuTabBarVCTest, TheTaskPageCarriesASignTheServerAccepts) {
    loggedIn();
    ASSERT_NE(openCentre(), nullptr);
    ASSERT_NE(taskPage(), nullptr);
    // at() throws for a missing field, so a field left out of the address fails the test instead
    // of comparing as empty text.
    const auto query = queryOf(taskPage()->url);
    EXPECT_EQ(query.at("username"), kPlayer);
    EXPECT_EQ(query.at("device"), "ios");
    EXPECT_EQ(query.at("gameid"), "77");
    // The login time is read back from the address, so the check does not depend on the clock. The
    // order of the three parts counts, because the digest is taken over the joined text.
    const std::string text = "username=uc_player&appkey=" + std::string(sdktest::kTestTabKey) +
                             "&logintime=" + query.at("logintime");
    EXPECT_EQ(query.at("sign"), pythonMd5(text));
    // Fixed inputs check the signing method by itself, apart from how the page fills in its
    // values.
    EXPECT_EQ(
        sdk::PyxSuTabBarVC::taskPageSign("abc", sdktest::kTestTabKey, "1600000000"),
        pythonMd5("username=abc&appkey=" + std::string(sdktest::kTestTabKey) + "&logintime=1600000000"));
    const sdk::JsonValue seen = visitTask();
    EXPECT_EQ(seen["username"].text(), kPlayer);
    EXPECT_TRUE(seen["sign_matched"].boolValue()) << seen.toJson();
}

TEST_F(PyxSuTabBarVCTest, ANameWithAnAmpersandAndASpaceReachesTheServerIntact) {
    // Unescaped, this name would break the query apart: username would be "a", and "b c=d" would
    // become a field of its own.
    const std::string name = "a&b c=d";
    // Stored before the centre opens, because the task page's address already exists then, ahead
    // of the tab being selected.
    sdk::ShareVale::sharedInstance().setUserName(name);
    loggedIn();
    ASSERT_NE(openCentre(), nullptr);
    ASSERT_NE(taskPage(), nullptr);
    EXPECT_EQ(taskPage()->url.find("a&b"), std::string::npos) << taskPage()->url;
    const sdk::JsonValue seen = visitTask();
    EXPECT_EQ(seen["username"].text(), name);
    EXPECT_EQ(seen["device"].text(), "ios") << "no field is added or overridden";
    EXPECT_TRUE(seen["sign_matched"].boolValue()) << seen.toJson();
}

TEST_F(PyxSuTabBarVCTest, TheSmartServiceEntryOpensTheChatWithItsAccountValues) {
    struct Case {
        const char* sysNum; // the setting; null: none
        const char* sent;
    };
    host::Settings& settings = host::Settings::standard();
    // The first case falls back to the built-in number. The second holds a separator and must
    // arrive whole as sysNum, leaving lang at "zh_CN" and not "en".
    for (const Case& c : {Case{nullptr, sdk::PyxSuTabBarVC::kChatSysNum}, Case{"8&lang=en", "8&lang=en"}}) {
        SCOPED_TRACE(c.sent);
        if (c.sysNum)
            settings.setString(sdk::PyxSuTabBarVC::kChatSysNumSetting, c.sysNum);
        else
            settings.remove(sdk::PyxSuTabBarVC::kChatSysNumSetting);
        loggedIn();
        ASSERT_NE(openCentre(), nullptr);
        const std::size_t before = server.log().size();
        // Entry 12 pushes the chat over the profile, so it is found at the back of the profile's
        // own navigation controller.
        profile()->goToOtherVC(12);
        const sdk::JsonValue seen = settle("webchatbot/h5chat.html", before);
        EXPECT_EQ(seen["sysNum"].text(), c.sent);
        EXPECT_EQ(seen["sourceId"].text(), sdk::PyxSuTabBarVC::kChatSourceId);
        EXPECT_EQ(seen["lang"].text(), "zh_CN") << "a value cannot add or override a field";
        auto* chat = dynamic_cast<sdk::PyxSuWebVC*>(profileNav()->viewControllers().back().get());
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(chat->name, "智能客服");
        // rfind() with position 0 can match just at the start, so this tests that the address
        // begins with the server's chat page.
        EXPECT_EQ(chat->url.rfind(server.baseURL() + "webchatbot/h5chat.html?", 0), 0u) << chat->url;
        EXPECT_TRUE(sdktest::runUntil([&] {
            driver->advance(0.1);
            return chat->webView() && chat->webView()->pageTitle() == "智能客服";
        })) << "the chat page shows";
        // The next pass needs a centre opened after its own setting is stored.
        closeCentre();
    }
    // The settings object is shared by the whole process, and a number left behind would reach
    // later tests.
    settings.remove(sdk::PyxSuTabBarVC::kChatSysNumSetting);
}

TEST_F(PyxSuTabBarVCTest, TheLogoutRelayClosesTheCentreAndStopsTheHeartbeat) {
    loggedIn();
    sdk::PyxSuTabBarVC* tabs = openCentre();
    ASSERT_NE(tabs, nullptr);
    // A dismiss sent to the tab bar with nothing over it and no logout changes nothing.
    tabs->dismiss(true);
    driver->advance(1.0);
    EXPECT_EQ(centre(), tabs);

    ASSERT_NE(profile(), nullptr);
    // The comparison covers the whole list, so the callback must be told of the logout exactly
    // once, with "-9" as its code.
    profile()->doLogout();
    driver->advance(1.0);
    EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{{"注销", "-9"}}));
    EXPECT_EQ(sdk::DovHelperBtn::shared().timer, nullptr);
    EXPECT_EQ(centre(), nullptr);
    EXPECT_TRUE(sdk::DovHelperBtn::shared().isHidden());
}

TEST_F(PyxSuTabBarVCTest, TheProfilesCloseShowsTheButtonUnlessSwitchedOff) {
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "switched off" : "switched on");
        loggedIn();
        ASSERT_NE(openCentre(), nullptr);
        // Set once the centre is open and before goBack(), which reads it to decide whether the
        // button returns. It is put back at the end of the pass because the store is shared.
        sdk::ShareVale::sharedInstance().isHideSuspend = hidden;
        profile()->goBack();
        driver->advance(1.0);
        EXPECT_EQ(centre(), nullptr);
        EXPECT_EQ(sdk::DovHelperBtn::shared().isHidden(), hidden);
        // Closing the centre is no logout, so the failure callback must stay silent.
        EXPECT_TRUE(failures.empty());
        sdk::ShareVale::sharedInstance().isHideSuspend = false;
    }
}

} // namespace
