// The login window's pages: their input checks, the SMS code countdown, the one-tap name
// proposal, the stored user name and the box-app hand-over.

#include "sdk/login/LoginFormFixture.h"

#include "sdk/core/ShareVale.h"
#include "sdk/kits/CountdownButton.h"
#include "sdk/login/PyxPhoneLoginView.h"
#include "sdk/login/PyxPwdLoginView.h"
#include "sdk/login/PyxQuickLoginView.h"
#include "sdk/login/PyxRandomLoginView.h"

#include "host/app/UrlOpener.h"
#include "host/ui/Button.h"
#include "host/ui/TextField.h"
#include "support/GoldenImage.h"

#include <vector>

using sdk::JsonValue;

namespace {

// Records what a page's login block received. The counter is needed besides the texts, because a
// call with empty texts would otherwise look like no call.
struct Handed {
    int calls = 0;
    std::string first, second;
};

class LoginPagesTest : public LoginFormFixture {
protected:
    // A one-tap page whose proposal has landed (the server's scripted name, or none).
    std::shared_ptr<sdk::PyxRandomLoginView> randomPage(const JsonValue& proposal) {
        // The page asks for its proposal without a tap, so the reply must be in place before the
        // page is shown. Scripted later, it could miss the request.
        scriptedReply("login/oneRegister", proposal);
        const std::size_t before = server.log().size();
        auto page = show<sdk::PyxRandomLoginView>("PyxRandomLoginView");
        // Returns once the reply has been handled, so callers can read the name field, or type
        // into it, without the proposal arriving in between.
        settle("login/oneRegister", before);
        return page;
    }
};

TEST_F(LoginPagesTest, PasswordPageChecksInOrderAndHandsBothTexts) {
    struct Row {
        const char* name;
        const char* password;
        const char* toast; // null: handed to the window
    };
    // The limit is six UTF-16 units. Two emoji take four units and fail, three take six and pass.
    // Counting characters would refuse the three emoji, and counting UTF-8 bytes would accept the
    // two, which take eight.
    const Row rows[] = {
        {"abcde", "", sdk::PyxPwdLoginView::kShortName},
        {"abcdef", "", sdk::PyxPwdLoginView::kNoPassword},
        {"abcdef", "x", nullptr},
        {"张三李四王五", "x", nullptr},                // six characters, six UTF-16 units
        {"😀😀", "x", sdk::PyxPwdLoginView::kShortName}, // two characters, four units
        {"😀😀😀", "x", nullptr},
    };
    // A stored name is filled in when the page appears, and typed text is added to it. It must be
    // empty here or "abcde" would no longer be five units long.
    sdk::ShareVale::sharedInstance().setUserName(std::nullopt);
    for (const Row& row : rows) {
        auto page = show<sdk::PyxPwdLoginView>("PyxPwdLoginView");
        Handed handed;
        // The block writes to a record made anew for each row, so a count never includes calls
        // from an earlier row.
        page->loginBlock = [&](const std::string& name, const std::string& password) {
            ++handed.calls;
            handed.first = name;
            handed.second = password;
        };
        type(outlet(*page, "nameF"), row.name);
        type(outlet(*page, "pwdF"), row.password);
        driver.tap(outlet(*page, "loginBtn"));
        if (row.toast) {
            EXPECT_TRUE(toasted(row.toast)) << row.name;
            EXPECT_EQ(handed.calls, 0) << row.name;
        } else {
            EXPECT_EQ(handed.calls, 1) << row.name;
            EXPECT_EQ(handed.first, row.name);
            EXPECT_EQ(handed.second, row.password);
        }
        page->removeFromSuperview();
        // Neighbouring rows can expect the same toast, so the old one has to fade before the next
        // row looks for its own.
        clearToasts();
    }
}

TEST_F(LoginPagesTest, PasswordPageShowsTheStoredUserName) {
    sdk::ShareVale::sharedInstance().setUserName(std::string("stored_player"));
    auto page = show<sdk::PyxPwdLoginView>("PyxPwdLoginView");
    EXPECT_EQ(page->nameF()->text(), "stored_player");
    sdk::ShareVale::sharedInstance().setUserName(std::nullopt);
    // Needs a second page: the name is read when a page is built, and clearing the store is not
    // expected to change the one already shown.
    auto empty = show<sdk::PyxPwdLoginView>("PyxPwdLoginView");
    EXPECT_EQ(empty->nameF()->text(), "");
}

TEST_F(LoginPagesTest, PhonePageChecksTheAgreementFirst) {
    struct Row {
        bool agreed;
        const char* phone;
        const char* code;
        const char* toast;
    };
    // The second row has a valid phone and code and still fails, so the agreement is checked on
    // its own and first. Ten and twelve digits both fail, so the phone must be exactly eleven
    // long. Eleven letters pass with a one-letter code.
    const Row rows[] = {
        {false, "", "", sdk::PyxPhoneLoginView::kNoAgreement},
        {false, "13900000000", "1234", sdk::PyxPhoneLoginView::kNoAgreement},
        {true, "1390000000", "1234", sdk::PyxPhoneLoginView::kBadPhone},
        {true, "139000000000", "1234", sdk::PyxPhoneLoginView::kBadPhone},
        {true, "13900000000", "", sdk::PyxPhoneLoginView::kNoCode},
        {true, "13900000000", "1234", nullptr},
        {true, "abcdefghijk", "x", nullptr}, // lengths only
    };
    for (const Row& row : rows) {
        auto page = show<sdk::PyxPhoneLoginView>("PyxPhoneLoginView");
        Handed handed;
        page->loginBlock = [&](const std::string& phone, const std::string& code) {
            ++handed.calls;
            handed.first = phone;
            handed.second = code;
        };
        // Checked on every new page, because the tap below toggles the box: if it began ticked,
        // that tap would clear the agreement.
        EXPECT_FALSE(page->protocolBtn()->isSelected()) << "the player ticks the agreement";
        if (row.agreed)
            driver.tap(outlet(*page, "protocolBtn"));
        type(outlet(*page, "phoneF"), row.phone);
        type(outlet(*page, "codeF"), row.code);
        driver.tap(outlet(*page, "loginBtn"));
        if (row.toast) {
            EXPECT_TRUE(toasted(row.toast)) << row.phone;
            EXPECT_EQ(handed.calls, 0) << row.phone;
        } else {
            EXPECT_EQ(handed.calls, 1) << row.phone;
            EXPECT_EQ(handed.first, row.phone);
            EXPECT_EQ(handed.second, row.code);
        }
        page->removeFromSuperview();
        clearToasts();
    }
}

TEST_F(LoginPagesTest, CodeButtonCountsThirtySecondsAndCannotBeTappedMeanwhile) {
    auto page = show<sdk::PyxPhoneLoginView>("PyxPhoneLoginView");
    auto& button = static_cast<sdk::CountdownButton&>(outlet(*page, "getCode"));
    // Ten digits, one short of the length the page accepts, so the tap must end in a toast and not
    // in a request.
    type(outlet(*page, "phoneF"), "1390000000");
    driver.tap(button);
    EXPECT_TRUE(toasted(sdk::PyxPhoneLoginView::kBadPhone)) << "a short number asks nothing";
    clearToasts();

    // Typing adds to the ten digits already in the field, which makes 13900000000 with eleven.
    type(outlet(*page, "phoneF"), "0");
    const std::size_t before = server.log().size();
    driver.tap(button); // without the agreement
    const JsonValue request = settle("Sdkhome/yzm", before);
    EXPECT_EQ(request["sj"].text(), "13900000000");
    // The user name has to be sent as an empty text. Reading the text alone might not tell that
    // from a field left out, so its kind is checked first.
    EXPECT_TRUE(request["username"].isText());
    EXPECT_EQ(request["username"].text(), "");
    EXPECT_EQ(request["type"].text(), "8");
    EXPECT_EQ(button.displayedText(), "剩余30秒");
    EXPECT_FALSE(button.isEnabled());

    // Taken after the code request has been logged, so any growth from here on would come from
    // tapping the disabled button.
    const std::size_t sent = server.log().size();
    driver.tap(button);
    // After 29 of the 30 seconds the title shows 1 and the button is still disabled. One second
    // more ends the count, which changes the title and enables the button together.
    driver.advance(29.0);
    EXPECT_EQ(button.displayedText(), "剩余1秒");
    EXPECT_FALSE(button.isEnabled());
    driver.advance(1.0);
    EXPECT_EQ(button.displayedText(), "重新获取");
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(server.log().size(), sent) << "the disabled button sent nothing";
}

TEST_F(LoginPagesTest, RefusedCodeShowsTheServerTextAndReadiesTheButton) {
    auto page = show<sdk::PyxPhoneLoginView>("PyxPhoneLoginView");
    auto& button = static_cast<sdk::CountdownButton&>(outlet(*page, "getCode"));
    type(outlet(*page, "phoneF"), "13900000000");
    JsonValue refusal{JsonValue::Object()};
    // This request reports its status under "a", where 0 refuses. The one-tap and identity replies
    // use "z" instead.
    refusal.set("a", 0);
    refusal.set("b", "发送太频繁");
    scriptedReply("Sdkhome/yzm", refusal);
    const std::size_t before = server.log().size();
    driver.tap(button);
    settle("Sdkhome/yzm", before);
    EXPECT_TRUE(toasted("发送太频繁"));
    // The title is the first one again, not the one shown after a finished count, so the player
    // sees a button that looks unused.
    EXPECT_EQ(button.displayedText(), "获取验证码");
    EXPECT_TRUE(button.isEnabled());
    // Title and enabled state could be right for a moment while a count still ran and overwrote
    // them a second later, so the count itself is checked too.
    EXPECT_FALSE(button.isCounting());
}

TEST_F(LoginPagesTest, OneTapProposalFillsTheNameOnlyWhenAccepted) {
    // Set before the page is shown, since the request it sends on its own carries this ID.
    sdk::ShareVale::sharedInstance().setAppID(std::string("app-7"));
    JsonValue accepted{JsonValue::Object()};
    accepted.set("z", 1);
    accepted.set("b", "vs123456");
    auto page = randomPage(accepted);
    EXPECT_EQ(page->nameF()->text(), "vs123456");
    // Walks the whole log and keeps the last match, which is the request of the page just shown.
    JsonValue sent;
    for (const JsonValue& entry : server.log())
        if (entry["path"].text() == "login/oneRegister")
            sent = entry["request"];
    // The same key has two meanings: in the request "z" carries the app ID, in the reply it is the
    // status.
    EXPECT_EQ(sent["z"].text(), "app-7");

    JsonValue refused{JsonValue::Object()};
    refused.set("z", 0);
    // The refusal carries a name on purpose. The page has to go by the status and leave the field
    // empty even though a usable text is there.
    refused.set("b", "vs999999");
    EXPECT_EQ(randomPage(refused)->nameF()->text(), "");

    scriptCut("login/oneRegister");
    const std::size_t before = server.log().size();
    // Shown directly because randomPage would script a normal reply of its own, while this case
    // needs the cut connection.
    auto failed = show<sdk::PyxRandomLoginView>("PyxRandomLoginView");
    settle("login/oneRegister", before);
    EXPECT_EQ(failed->nameF()->text(), "") << "a failed proposal is silent";
    // Other forms show this text when a request fails. The player did not ask for the proposal, so
    // here its failure must leave no trace on the screen.
    EXPECT_EQ(driver.dump().find("服务器错误"), std::string::npos);
}

TEST_F(LoginPagesTest, OneTapPageChecksAndEye) {
    JsonValue none{JsonValue::Object()};
    // Refuses the proposal so that the name field starts empty. An accepted name would stand
    // before the typed one and make "abcde" long enough to pass.
    none.set("z", 0);
    struct Row {
        bool agreed;
        const char* name;
        const char* password;
        const char* toast;
    };
    // Each failing row breaks a single rule and keeps the rest valid: no agreement, then five
    // characters in the name, then five in the password. The last row has six in both and is
    // handed over.
    const Row rows[] = {
        {false, "abcdef", "123456", sdk::PyxRandomLoginView::kNoAgreement},
        {true, "abcde", "123456", sdk::PyxRandomLoginView::kShortName},
        {true, "abcdef", "12345", sdk::PyxRandomLoginView::kShortPassword},
        {true, "abcdef", "123456", nullptr},
    };
    for (const Row& row : rows) {
        auto page = randomPage(none);
        Handed handed;
        page->loginBlock = [&](const std::string& name, const std::string& password) {
            ++handed.calls;
            handed.first = name;
            handed.second = password;
        };
        if (row.agreed)
            driver.tap(outlet(*page, "protocolBtn"));
        type(outlet(*page, "nameF"), row.name);
        type(outlet(*page, "pwdF"), row.password);
        driver.tap(outlet(*page, "loginBtn"));
        if (row.toast) {
            EXPECT_TRUE(toasted(row.toast)) << row.toast;
            EXPECT_EQ(handed.calls, 0);
        } else {
            EXPECT_EQ(handed.calls, 1);
            EXPECT_EQ(handed.second, row.password);
        }
        page->removeFromSuperview();
        clearToasts();
    }

    // A new page for the eye button: the pages in the loop have been removed, and this one must
    // start with a masked password.
    auto page = randomPage(none);
    type(outlet(*page, "pwdF"), "secret1");
    EXPECT_TRUE(page->pwdF()->isSecureTextEntry());
    EXPECT_EQ(driver.dump().find("secret1"), std::string::npos);
    driver.tap(outlet(*page, "showOrHidePwd"));
    EXPECT_FALSE(page->pwdF()->isSecureTextEntry());
    // The second tap shows that the button toggles and does not just reveal.
    driver.tap(outlet(*page, "showOrHidePwd"));
    EXPECT_TRUE(page->pwdF()->isSecureTextEntry());
}

TEST_F(LoginPagesTest, ReturnInTheFirstFieldMovesToTheSecond) {
    JsonValue none{JsonValue::Object()};
    none.set("z", 0);
    // Meant for the one-tap row, whose page sends its request as soon as it appears. The refusal
    // keeps that page from writing a name while the focus is being tested.
    scriptedReply("login/oneRegister", none);
    const char* rows[][3] = {
        {"PyxPwdLoginView", "nameF", "pwdF"},
        {"PyxPhoneLoginView", "phoneF", "codeF"},
        {"PyxRandomLoginView", "nameF", "pwdF"},
    };
    for (const auto& row : rows) {
        auto page = show<host::View>(row[0]);
        // The casts rely on the table: each identifier must name a text field in the nib beside
        // it. A missing one makes outlet return the page itself, which is not an editor.
        auto& first = static_cast<host::TextEditor&>(outlet(*page, row[1]));
        auto& second = static_cast<host::TextEditor&>(outlet(*page, row[2]));
        driver.tap(first);
        // Asserted, because without focus in the first field the newline would go elsewhere and
        // the later checks would say nothing about the return key.
        ASSERT_TRUE(first.isFirstResponder()) << row[0];
        driver.textInput().insertText("\n");
        EXPECT_TRUE(second.isFirstResponder()) << row[0];
        driver.textInput().insertText("\n");
        EXPECT_FALSE(second.isFirstResponder()) << row[0] << ": return in the last field ends editing";
        page->removeFromSuperview();
    }
}

TEST_F(LoginPagesTest, BoxAppOrItsDownloadPage) {
    sdk::ShareVale& store = sdk::ShareVale::sharedInstance();
    store.setGameID(std::string("42"));
    // The space is there to test escaping: it must arrive as %20 in the download link, which
    // carries the channel ID and not the game ID.
    store.setChanelid(std::string("ch 01"));
    host::UrlOpener& opener = host::UrlOpener::shared();
    auto view = show<sdk::PyxQuickLoginView>("PyxQuickLoginView");

    driver.tap(outlet(*view, "doBtnClick"));
    EXPECT_EQ(opener.requests().back(), "https://www.vostel.net/cdcloud/welcome/box?ag=ch%2001");

    // Registering the scheme makes the opener treat the box app as installed, so the same button
    // now opens the app with the game ID.
    opener.addInstalledHandler("toviBox");
    driver.tap(outlet(*view, "doBtnClick"));
    // Removed right after the tap, before the check, because the opener is shared and later tests
    // would otherwise find the app installed too.
    opener.removeInstalledHandler("toviBox");
    EXPECT_EQ(opener.requests().back(), "toviBox://quickLogin&42");
}

TEST_F(LoginPagesTest, PagesOnTheCard) {
    // Fixes the name the password page fills in, so its image does not depend on what an earlier
    // test stored. The scripted proposal does the same for the one-tap page.
    sdk::ShareVale::sharedInstance().setUserName(std::string("player01"));
    JsonValue proposal{JsonValue::Object()};
    proposal.set("z", 1);
    proposal.set("b", "vs123456");
    const host::Color backdrop = host::Color::rgb(80, 80, 80);
    struct Row {
        const char* nib;
        const char* golden;
    };
    const Row rows[] = {
        {"PyxPhoneLoginView", "sdk/login-phone-page"},
        {"PyxPwdLoginView", "sdk/login-password-page"},
        {"PyxRandomLoginView", "sdk/login-one-tap-page"},
    };
    for (const Row& row : rows) {
        // Typed as the base view so that pages of different classes can go through the same render
        // and compare steps.
        std::shared_ptr<host::View> page;
        // This page has to go through randomPage, which waits for the proposal; rendered sooner,
        // the image could lack the name.
        if (std::string(row.nib) == "PyxRandomLoginView")
            page = randomPage(proposal);
        else
            page = show<host::View>(row.nib);
        EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), row.golden, {8, 60})) << row.golden;
        // All pages share one window, so a page left in place could show up in the next image.
        page->removeFromSuperview();
    }
}

} // namespace
