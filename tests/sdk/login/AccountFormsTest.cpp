// The forgotten-password view and the real-name forms against the fake account server.

#include "sdk/login/LoginFormFixture.h"

#include "sdk/core/LoginResult.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/CountdownButton.h"
#include "sdk/login/PyxLoginRzView.h"
#include "sdk/login/PyxPwdLoginView.h"
#include "sdk/login/PyxSuForgetView.h"
#include "sdk/login/PyxSuRzView.h"
#include "sdk/ui/ColorXTExtention.h"

#include "host/app/UrlOpener.h"
#include "host/ui/Button.h"
#include "host/ui/TextField.h"
#include "support/GoldenImage.h"

using sdk::JsonValue;

namespace {

// GoogleTest builds a new fixture object for each test, so the server and driver start fresh.
// ShareVale and UrlOpener are shared instances that outlive a test, so tests that depend on their
// values set them first or reset them afterwards.
class AccountFormsTest : public LoginFormFixture {
protected:
    // Goes through taps and the keyboard, so the text is added to whatever a field already holds.
    // Use it on a newly shown form, or the old and new input run together.
    void fillForget(sdk::PyxSuForgetView& view, const std::string& phone, const std::string& password,
                    const std::string& code) {
        type(outlet(view, "numF"), phone);
        type(outlet(view, "pwdF"), password);
        type(outlet(view, "codeF"), code);
    }

    // Stands in as the parent a form is shown on. The caller keeps the returned pointer, so it can
    // still ask for the superview after a form has removed the cover from the window.
    std::shared_ptr<host::View> cover() {
        auto dim = std::make_shared<host::View>(host::Rect(0, 0, 300, 310));
        dim->setBackgroundColor(host::Color::black().withAlpha(0.2));
        driver.kit().gameWindow().addSubview(dim);
        return dim;
    }

    // The key of the status differs between requests, so the caller names it: the identity check
    // reads "z", while the SMS code request in the login page tests reads "a". The message is
    // under "b" for both.
    static JsonValue reply(int status, const char* statusKey, const char* message) {
        JsonValue value{JsonValue::Object()};
        value.set(statusKey, status);
        value.set("b", message);
        return value;
    }
};

TEST_F(AccountFormsTest, ForgetChecksComeInOrderAndOnlyValidInputIsSent) {
    struct Row {
        const char* phone;
        const char* password;
        const char* code;
        const char* toast;
    };
    // Each row stops at one check. Ten digits fail where eleven pass, and five password characters
    // fail where six pass. The row with everything empty shows that the phone is judged first,
    // since its password and code are wrong too.
    const Row rows[] = {
        {"1390000000", "123456", "1234", sdk::PyxSuForgetView::kBadPhone},
        {"", "", "", sdk::PyxSuForgetView::kBadPhone},
        {"13900000000", "12345", "1234", sdk::PyxSuForgetView::kShortPassword},
        {"13900000000", "123456", "", sdk::PyxSuForgetView::kNoCode},
    };
    for (const Row& row : rows) {
        auto view = show<sdk::PyxSuForgetView>("PyxSuForgetView");
        fillForget(*view, row.phone, row.password, row.code);
        // Measured after typing and before the tap, so the comparison below covers just what the
        // commit button causes.
        const std::size_t before = server.log().size();
        driver.tap(outlet(*view, "doCommit"));
        EXPECT_TRUE(toasted(row.toast)) << row.phone << "/" << row.password;
        // The condition is never true, so this waits out the 0.2 limit and gives an unwanted
        // request time to reach the log. Comparing the log right after the tap could pass too
        // early.
        sdktest::runUntil([] { return false; }, 0.2);
        EXPECT_EQ(server.log().size(), before) << "nothing sent";
        view->removeFromSuperview();
        // The first two rows expect the same toast. Without this wait the second row could pass on
        // the toast left by the first.
        clearToasts();
    }
}

TEST_F(AccountFormsTest, ForgetCodeIsAskedForEvenWithoutAPhone) {
    auto view = show<sdk::PyxSuForgetView>("PyxSuForgetView");
    // outlet returns a plain view, and after a failed lookup it hands back the form itself. The
    // cast is therefore valid only while this identifier belongs to a countdown button in the nib.
    auto& button = static_cast<sdk::CountdownButton&>(outlet(*view, "doSendCode"));
    const std::size_t before = server.log().size();
    driver.tap(button);
    const JsonValue request = settle("Sdkhome/yzm", before);
    EXPECT_EQ(request["sj"].text(), "");
    // The type tells the uses of this request apart: the forgotten-password view sends 5, the
    // phone login page sends 8.
    EXPECT_EQ(request["type"].text(), "5");
    EXPECT_TRUE(toasted("手机号错误")) << "the server's refusal";
    // After a refusal the button keeps its first title, not the one for asking again, and can be
    // tapped at once.
    EXPECT_EQ(button.displayedText(), "获取验证码");
    EXPECT_TRUE(button.isEnabled());
}

TEST_F(AccountFormsTest, ForgetResetClosesHalfASecondAfterSuccess) {
    sdk::JsonValue account{sdk::JsonValue::Object()};
    account.set("name", "13900000000");
    account.set("password", "old-one");
    // The server needs both the account and the expected code before the form is used. The control
    // calls are asserted because the later steps mean nothing without them.
    ASSERT_TRUE(server.control("account", account));
    sdk::JsonValue sms{sdk::JsonValue::Object()};
    sms.set("phone", "13900000000");
    sms.set("code", "246810");
    ASSERT_TRUE(server.control("sms", sms));

    auto view = show<sdk::PyxSuForgetView>("PyxSuForgetView");
    // The code is wrong on purpose: the server was told 246810, so the first commit is refused and
    // the second, with the right code, is accepted.
    fillForget(*view, "13900000000", "new-pass", "000000");
    auto& button = static_cast<sdk::CountdownButton&>(outlet(*view, "doSendCode"));
    std::size_t before = server.log().size();
    driver.tap(button);
    settle("Sdkhome/yzm", before);
    EXPECT_EQ(button.displayedText(), "剩余30秒");
    before = server.log().size();
    driver.tap(outlet(*view, "doCommit"));
    JsonValue sent = settle("Sdkhome/forgetpassword", before);
    EXPECT_EQ(sent["phone"].text(), "13900000000");
    EXPECT_EQ(sent["yzm"].text(), "000000");
    EXPECT_EQ(sent["password"].text(), "new-pass");
    EXPECT_TRUE(toasted("验证码错误"));
    // One second is longer than the half-second delay before a successful close, so a view still
    // present here was really kept and is not just waiting to go.
    driver.advance(1.0);
    EXPECT_TRUE(view->superview()) << "a refusal keeps the view and its input";
    EXPECT_EQ(view->numF()->text(), "13900000000");
    clearToasts();

    // Sets the text directly because typing would add to the six zeros the refused attempt left in
    // the field.
    view->codeF()->setText("246810");
    // A new mark is needed here. With the old one, settle would find the refused request to the
    // same path and could stop waiting before the second one arrived.
    before = server.log().size();
    driver.tap(outlet(*view, "doCommit"));
    settle("Sdkhome/forgetpassword", before);
    EXPECT_TRUE(toasted("密码修改成功"));
    // The two steps bracket the delay: at 0.4 s the view must still be there, at 0.6 s it must be
    // gone.
    driver.advance(0.4);
    EXPECT_TRUE(view->superview());
    driver.advance(0.2);
    EXPECT_FALSE(view->superview());
    // The joined text is empty only if all three fields were cleared.
    EXPECT_EQ(view->numF()->text() + view->codeF()->text() + view->pwdF()->text(), "");
    EXPECT_FALSE(sdk::ShareVale::sharedInstance().passWord() == std::string("new-pass"))
        << "the new password is not stored";
    // Together with the earlier steps, including the three seconds in clearToasts, this takes the
    // count well past its 30 seconds. The button reference stays valid because the test still
    // holds the view.
    driver.advance(30.0);
    EXPECT_EQ(button.displayedText(), "重新获取") << "the count goes on after the view closed";
    EXPECT_TRUE(button.isEnabled());
}

TEST_F(AccountFormsTest, ForgetCloseTakesTheCoverOnlyWhenItHasOne) {
    // Both passes put the form on the same kind of parent, so the flag alone decides whether
    // closing also removes that parent.
    for (bool withCover : {false, true}) {
        auto dim = cover();
        auto view = show<sdk::PyxSuForgetView>("PyxSuForgetView", dim.get());
        view->isShowCover = withCover;
        type(outlet(*view, "numF"), "139");
        driver.tap(outlet(*view, "doClose"));
        EXPECT_FALSE(view->superview());
        // With the flag off the dim view must stay in the window; with it on it must be gone.
        EXPECT_EQ(dim->superview() != nullptr, !withCover);
        EXPECT_EQ(view->numF()->text(), "");
        // Clears the window for the next pass in the case where closing left the dim view in
        // place.
        dim->removeFromSuperview();
    }
}

TEST_F(AccountFormsTest, ForgetFailuresAndEye) {
    auto view = show<sdk::PyxSuForgetView>("PyxSuForgetView");
    fillForget(*view, "13900000000", "123456", "1");
    // Scripts a cut in place of a JSON reply, so there is no server message to show and the form
    // falls back on its own general text.
    scriptCut("Sdkhome/forgetpassword");
    const std::size_t before = server.log().size();
    driver.tap(outlet(*view, "doCommit"));
    settle("Sdkhome/forgetpassword", before);
    EXPECT_TRUE(toasted("服务器错误"));
    driver.advance(1.0);
    EXPECT_TRUE(view->superview());

    EXPECT_TRUE(view->pwdF()->isSecureTextEntry());
    // The password was typed in full, so its absence from the dump shows that a masked field does
    // not give its text away there. The phone and code typed above do not contain this sequence
    // either.
    EXPECT_EQ(driver.dump().find("123456"), std::string::npos);
    driver.tap(outlet(*view, "showPwdOrHide"));
    EXPECT_FALSE(view->pwdF()->isSecureTextEntry());
    driver.tap(outlet(*view, "showPwdOrHide"));
    EXPECT_TRUE(view->pwdF()->isSecureTextEntry());

    // Return: phone, then password, then code.
    driver.tap(outlet(*view, "numF"));
    // A newline typed through the kit's keyboard acts as the return key: it moves the focus on, as
    // the next checks show.
    driver.textInput().insertText("\n");
    EXPECT_TRUE(view->pwdF()->isFirstResponder());
    driver.textInput().insertText("\n");
    EXPECT_TRUE(view->codeF()->isFirstResponder());
}

TEST_F(AccountFormsTest, PasswordPageOpensTheForgetViewOnTheCard) {
    auto card = std::make_shared<host::View>(host::Rect(0, 0, 300, 310));
    driver.kit().gameWindow().addSubview(card);
    auto page = show<sdk::PyxPwdLoginView>("PyxPwdLoginView", card.get());
    // The page gets a raw pointer to the card as the place for the forgotten-password view. The
    // test's own shared pointer keeps the card alive while the page uses it.
    page->loginView = card.get();
    driver.tap(outlet(*page, "forgetPwd"));
    ASSERT_TRUE(page->forgetView());
    EXPECT_EQ(page->forgetView()->superview(), card.get());
    // With the flag off, closing removes just the view. Were it on, the card would be treated as a
    // cover and leave the window too, taking the password page with it.
    EXPECT_FALSE(page->forgetView()->isShowCover);
    driver.tap(outlet(*page->forgetView(), "doClose"));
    EXPECT_EQ(card->superview(), &driver.kit().gameWindow()) << "only the view goes";
}

TEST_F(AccountFormsTest, RealNameLayoutFollowsCompulsoryRegistration) {
    struct Row {
        bool mustRegister;
        bool closeHidden;
        double left;
    };
    // When registration is compulsory there is no close button and the commit button starts at 15.
    // Otherwise it starts at 157.5, right of the middle of the 300-wide card. Both values are
    // exact in binary, so comparing them for equality is sound.
    const Row rows[] = {{true, true, 15}, {false, false, 157.5}};
    for (const Row& row : rows) {
        auto form = show<sdk::PyxLoginRzView>("PyxLoginRzView");
        auto login = std::make_shared<sdk::LoginResult>();
        login->isMustRZ = row.mustRegister;
        form->setLoginData(login);
        EXPECT_EQ(form->closeBtn()->isHidden(), row.closeHidden);
        EXPECT_EQ(form->rzBtnLeft(), row.left);
        // Checks the placed frame as well as the reported value, so a new position that never
        // reaches the layout is noticed.
        EXPECT_EQ(outlet(*form, "doCommit").frame().x, row.left);
        EXPECT_EQ(form->closeBtn()->layer().borderColor(),
                  sdk::ColorXTExtention::colorWithHexString("#999999"));
        const host::Color backdrop = host::Color::rgb(80, 80, 80);
        // Each of the two layouts has its own reference image, chosen by the same flag that set up
        // the form.
        EXPECT_TRUE(testsupport::matchesGolden(
            driver.render(&backdrop), row.mustRegister ? "sdk/real-name-compulsory" : "sdk/real-name",
            {8, 60}));
        form->removeFromSuperview();
    }
}

TEST_F(AccountFormsTest, RealNameChecksAndRefusal) {
    auto form = show<sdk::PyxLoginRzView>("PyxLoginRzView");
    // One mark serves the whole test: the two failed checks must leave the log at this size, and
    // the later settle then looks for the first real request from here on.
    const std::size_t before = server.log().size();
    driver.tap(outlet(*form, "doCommit"));
    EXPECT_TRUE(toasted(sdk::RealNameForm::kNoName));
    // Both fields are empty, yet just the name is complained about: the first failed check ends
    // the commit.
    EXPECT_FALSE(toasted(sdk::RealNameForm::kNoNumber));
    clearToasts();
    type(outlet(*form, "nameF"), "张三");
    driver.tap(outlet(*form, "doCommit"));
    EXPECT_TRUE(toasted(sdk::RealNameForm::kNoNumber));
    clearToasts();
    sdktest::runUntil([] { return false; }, 0.2);
    EXPECT_EQ(server.log().size(), before);

    type(outlet(*form, "codeF"), "11010519491231002X");
    EXPECT_EQ(driver.dump().find("11010519491231002X"), std::string::npos)
        << "the number stays out of the tree dump";
    // The reply has to be scripted before the tap, as the server answers the request when it comes
    // in. Status 0 makes it a refusal, and its message is what the player sees.
    scriptedReply("login/idcheck", reply(0, "z", "姓名与身份证号不符"));
    driver.tap(outlet(*form, "doCommit"));
    const JsonValue sent = settle("login/idcheck", before);
    EXPECT_EQ(sent["r"].text(), "张三");
    EXPECT_EQ(sent["id"].text(), "11010519491231002X");
    EXPECT_TRUE(toasted("姓名与身份证号不符"));
    EXPECT_TRUE(form->superview());
    // A refusal keeps both fields, so the player can correct one character without typing
    // everything again.
    EXPECT_EQ(form->nameF()->text(), "张三");
    EXPECT_EQ(form->codeF()->text(), "11010519491231002X");
}

TEST_F(AccountFormsTest, RealNameSuccessUpdatesTheSessionAndTheReplyBeforeTheCallback) {
    // Starts the session from "0", so the "1" seen in the callback must come from this form's
    // success and not from an earlier test.
    sdk::ShareVale::sharedInstance().setIsRz(std::string("0"));
    auto form = show<sdk::PyxLoginRzView>("PyxLoginRzView");
    auto login = std::make_shared<sdk::LoginResult>();
    login->isMustRZ = true;
    login->rzStatus = JsonValue("0");
    // The form and the test share this one result object, which is how the checks below can see
    // what the form writes into it.
    form->setLoginData(login);
    JsonValue accepted = reply(1, "z", "认证成功");
    // The two status fields differ on purpose. The session and the login result must both end at
    // "1", which frz, being 0, could not have supplied.
    accepted.set("frz", 0);
    accepted.set("nrz", "1");
    accepted.set("lmit", "7200");
    scriptedReply("login/idcheck", accepted);
    int calls = 0;
    // The checks sit inside the callback because the order matters: whoever is called must already
    // find the session and the login result updated. The same checks after the commit would also
    // pass if the updates came late.
    form->rzBlock = [&] {
        ++calls;
        EXPECT_EQ(sdk::ShareVale::sharedInstance().isRz(), std::string("1"));
        EXPECT_FALSE(login->isMustRZ);
        EXPECT_EQ(login->lmitTime.text(), "7200");
        EXPECT_EQ(login->rzStatus.text(), "1");
    };
    type(outlet(*form, "nameF"), "张三");
    type(outlet(*form, "codeF"), "110105194912310021");
    const std::size_t before = server.log().size();
    driver.tap(outlet(*form, "doCommit"));
    settle("login/idcheck", before);
    // Also guards the checks inside the callback, which would be skipped unnoticed if it were not
    // called.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(form->superview());
    EXPECT_EQ(form->nameF()->text() + form->codeF()->text(), "");
}

// Without a cover, closing the form runs the callback so the login can continue. With a cover,
// closing just removes the form and its cover, and nobody is called.
TEST_F(AccountFormsTest, RealNameCloseSkipsAtLoginOnly) {
    for (bool withCover : {false, true}) {
        auto dim = cover();
        auto form = show<sdk::PyxLoginRzView>("PyxLoginRzView", dim.get());
        form->isShowCover = withCover;
        int calls = 0;
        form->rzBlock = [&] { ++calls; };
        type(outlet(*form, "nameF"), "张三");
        driver.tap(*form->closeBtn());
        EXPECT_EQ(calls, withCover ? 0 : 1);
        EXPECT_FALSE(form->superview());
        EXPECT_EQ(dim->superview() != nullptr, !withCover);
        EXPECT_EQ(form->nameF()->text(), "");
        dim->removeFromSuperview();
    }
}

TEST_F(AccountFormsTest, RealNameDetailAndReceive) {
    auto form = show<sdk::PyxLoginRzView>("PyxLoginRzView");
    int details = 0, receives = 0;
    form->goToDetail = [&] { ++details; };
    form->goToReceive = [&](const std::string&) { ++receives; };
    // The receive action opens this stored address through the shared opener, while the detail
    // action goes to the block the form was given.
    sdk::ShareVale::sharedInstance().iosWapBoxUrl = std::string("https://box.example/home");
    driver.tap(outlet(*form, "showDetail"));
    driver.tap(outlet(*form, "doReceive"));
    EXPECT_EQ(details, 1);
    EXPECT_EQ(receives, 0) << "the form's own actions never call it";
    EXPECT_EQ(host::UrlOpener::shared().requests().back(), "https://box.example/home");
    // The address is kept in the shared instance and would otherwise carry over into later tests.
    sdk::ShareVale::sharedInstance().iosWapBoxUrl.reset();
}

TEST_F(AccountFormsTest, SmallRealNameFormHasNoCloseAndClosesAfterSuccess) {
    auto form = show<sdk::PyxSuRzView>("PyxSuRzView");
    EXPECT_TRUE(form->closeBtn()->isHidden());
    auto login = std::make_shared<sdk::LoginResult>();
    form->setLoginData(login);
    // Asked again because setting login data recomputes the close button on the other form, where
    // it shows for a login that is not compulsory. Here it must stay hidden.
    EXPECT_TRUE(form->closeBtn()->isHidden());
    int calls = 0;
    form->rzBlock = [&] { ++calls; };
    type(outlet(*form, "nameF"), "张三");
    type(outlet(*form, "codeF"), "110105194912310021");
    const std::size_t before = server.log().size();
    // No reply is scripted, so this relies on the fake server's own check accepting the name and
    // number typed above.
    driver.tap(outlet(*form, "doCommit"));
    settle("login/idcheck", before);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(form->superview());
    EXPECT_EQ(login->rzStatus.text(), "1");
}

TEST_F(AccountFormsTest, ForgetViewOnTheCard) {
    // The returned pointer can be dropped, as the window keeps the view it was added to.
    show<sdk::PyxSuForgetView>("PyxSuForgetView");
    const host::Color backdrop = host::Color::rgb(80, 80, 80);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/forgotten-password", {8, 60}));
}

} // namespace
