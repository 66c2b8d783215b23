// Binding and unbinding the phone from the profile page against the fake account server.

#include "sdk/usercenter/UserCentreFixture.h"

#include "sdk/kits/CountdownButton.h"
#include "sdk/usercenter/PyxSuBangView.h"
#include "sdk/usercenter/PyxSuJieView.h"

#include "host/ui/Label.h"
#include "host/ui/TextField.h"

namespace {

using sdk::JsonValue;

constexpr const char* kPhone = "13812345678";
constexpr const char* kCode = "135790";

class PhoneBindingTest : public UserCentreFixture {
protected:
    // Looks only at the form's direct subviews, and a later match replaces an earlier one. The
    // cast is unchecked, so the identifier must belong to a CountdownButton.
    sdk::CountdownButton& codeButton(host::View& form, const char* identifier) {
        host::View* found = nullptr;
        for (const auto& sub : form.subviews())
            if (sub->accessibilityIdentifier() == identifier)
                found = sub.get();
        EXPECT_NE(found, nullptr) << identifier;
        return static_cast<sdk::CountdownButton&>(*found);
    }

    // Gives the fake server the code that goes with kPhone, so that a later commit with kCode is
    // accepted and one with another code is refused.
    void smsCode() {
        ASSERT_TRUE(server.control("sms", JsonValue::Object{{"phone", kPhone}, {"code", kCode}}));
    }
};

TEST_F(PhoneBindingTest, BindingChecksTheNumberThenReportsItMasked) {
    // With an empty phone on the account, showBangView() brings up the binding form; the unbinding
    // test starts from a filled one and gets the other form from the same call.
    home(JsonValue::Object{{"phone", ""}});
    loggedIn();
    ASSERT_NE(openCentre(), nullptr);
    sdk::PyxSuUserVC* page = profile();
    ASSERT_NE(page, nullptr);
    page->showBangView();
    ASSERT_NE(page->bangView(), nullptr);
    sdk::PyxSuBangView& form = *page->bangView();
    ASSERT_NE(form.superview(), nullptr);
    EXPECT_EQ(form.superview(), &page->coverView());

    // One digit short and one too many: 10 and 12 digits against the 11 of kPhone. The code field
    // is filled in, so only the number can be what is refused.
    for (const char* number : {"1381234567", "138123456789"}) {
        SCOPED_TRACE(number);
        const std::size_t before = server.log().size();
        form.numF()->setText(number);
        form.codeF()->setText(kCode);
        form.doCommit();
        EXPECT_TRUE(toasted("请输入正确的手机号"));
        // A request still under way would not be in the log yet, so the wait has to come before
        // the count.
        sdk::HttpSession::shared().waitForIdle(10);
        EXPECT_EQ(server.log().size(), before) << "nothing sent";
        // Without this the second number could pass on the toast left by the first.
        clearToasts();
    }

    smsCode();
    form.numF()->setText(kPhone);
    // Marks the end of the log, so that settle() and count() consider only what the next step
    // sends.
    std::size_t before = server.log().size();
    sdk::CountdownButton& button = codeButton(form, "doSendCode");
    driver->tap(button);
    const JsonValue sent = settle("Sdkhome/yzm", before);
    EXPECT_EQ(sent["sj"].text(), kPhone);
    // Binding asks for its code with type 4 and unbinding with type 7.
    EXPECT_EQ(sent["type"].text(), "4");
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.currentTitle(), "剩余30秒");
    before = server.log().size();
    driver->tap(button);
    driver->advance(1.0);
    sdk::HttpSession::shared().waitForIdle(10);
    EXPECT_EQ(count("Sdkhome/yzm", before), 0u) << "a tap during the countdown does nothing";

    form.codeF()->setText(kCode);
    before = server.log().size();
    form.doCommit();
    const JsonValue bound = settle(sdk::PyxSuBangView::kBindPath, before);
    EXPECT_EQ(bound["tel"].text(), kPhone);
    EXPECT_EQ(bound["newcode"].text(), kCode);
    EXPECT_TRUE(toasted("绑定成功"));
    // The first three and last four digits stay and the middle four are starred: 138, then 1234
    // hidden, then 5678.
    EXPECT_EQ(page->mobileL().text(), "138****5678");
    EXPECT_EQ(page->mobileTitleL().text(), "更换手机号");
    EXPECT_EQ(form.superview(), nullptr);
    EXPECT_EQ(page->coverView().superview(), nullptr) << "the cover goes with the form";
    // The form is off the screen but still readable here, so its fields can be checked after
    // closing.
    EXPECT_EQ(form.numF()->text() + form.codeF()->text(), "") << "fields are empty after close";
    EXPECT_EQ(sdk::PyxSuBangView::maskedPhone(kPhone), "138****5678");
    // The countdown runs on after the form has closed. With the second already advanced above, at
    // least 31 seconds have passed, which is beyond the 30 it started from.
    driver->advance(30.0);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.currentTitle(), "重新获取");
}

TEST_F(PhoneBindingTest, UnbindingAsksTheCodeByTheAccountName) {
    home(JsonValue::Object{{"phone", kPhone}});
    loggedIn();
    ASSERT_NE(openCentre(), nullptr);
    sdk::PyxSuUserVC* page = profile();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isBang());
    page->showBangView();
    ASSERT_NE(page->jieView(), nullptr);
    sdk::PyxSuJieView& form = *page->jieView();
    ASSERT_NE(form.superview(), nullptr);

    // The code field is still empty, which is refused with its own message before any code has
    // been asked for.
    form.doCommit();
    EXPECT_TRUE(toasted("请输入验证码"));
    smsCode();
    std::size_t before = server.log().size();
    driver->tap(codeButton(form, "doGetCode"));
    const JsonValue sent = settle("Sdkhome/yzm", before);
    // The phone field goes out empty: the server is left to find the number from the account name.
    EXPECT_EQ(sent["sj"].text(), "");
    EXPECT_EQ(sent["username"].text(), kPlayer);
    EXPECT_EQ(sent["type"].text(), "7");
    // The countdown ends before the form goes.
    driver->advance(30.0);

    // Any code other than kCode will do. The form must survive the refusal, because the retry
    // below uses the same one.
    form.codeF()->setText("000000");
    before = server.log().size();
    form.doCommit();
    settle(sdk::PyxSuJieView::kUnbindPath, before);
    EXPECT_TRUE(toasted("验证码错误")) << "the server's refusal; the form stays";
    EXPECT_NE(form.superview(), nullptr);

    form.codeF()->setText(kCode);
    before = server.log().size();
    form.doCommit();
    settle(sdk::PyxSuJieView::kUnbindPath, before);
    EXPECT_TRUE(toasted("解绑成功"));
    EXPECT_FALSE(page->isBang());
    EXPECT_EQ(page->mobileL().text(), "去绑定");
    EXPECT_EQ(form.superview(), nullptr);

    // Closing empties the field.
    page->showBangView();
    // The account has no phone now, so the same call has opened the binding form instead of the
    // unbinding one. The number is never committed, only typed and dropped.
    page->bangView()->numF()->setText("139");
    page->bangView()->doClose();
    EXPECT_EQ(page->bangView()->numF()->text(), "");
}

} // namespace
