#pragma once

#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "host/ui/TextEditingDelegate.h"
#include "host/ui/TextField.h"
#include "host/ui/View.h"

namespace sdk {

class CountdownButton;
class JsonValue;

// What the login pages and the account forms share: they are the delegate of their text
// fields, a touch outside a field puts the keyboard away, toasts go over the form itself,
// and their nibs are built from the same few parts. Lengths count UTF-16 units.
class LoginFormView : public host::View, public host::TextEditingDelegate {
public:
    using host::View::View;

    void touchesBegan(const std::vector<host::Touch>& touches) override;

    static std::size_t length(const host::TextEditor* field);
    static std::string text(const host::TextEditor* field);

    // Nib parts: a rounded field (secure when asked), a filled button, a text button and
    // a check box (filled while selected).
    static std::shared_ptr<host::TextField> makeField(host::Rect frame, const std::string& placeholder,
                                                      bool secure = false);
    static std::shared_ptr<host::Button> makeFilledButton(host::Rect frame, const std::string& title);
    static std::shared_ptr<host::Button> makeTextButton(host::Rect frame, const std::string& title,
                                                        double fontSize = 13);
    static std::shared_ptr<host::Button> makeCheckBox(host::Rect frame);
    // A number-pad field whose edits this form hears, and the code row's countdown button.
    std::shared_ptr<host::TextField> makeNumberField(host::Rect frame, const std::string& placeholder,
                                                     const std::string& identifier);
    static std::shared_ptr<CountdownButton> makeCodeButton(host::Rect frame, const std::string& identifier);
    // The nib's title label across the top.
    void addTitle(const std::string& title);
    // A tap on the button calls action(form, button) while the form lives.
    template <class Form, class Action> static void onTap(host::Button& button, Form& form, Action action) {
        std::weak_ptr<host::View> weak = form.shared_from_this();
        button.addTarget(host::kControlEventTouchUpInside, [weak, action](host::Control& control) {
            if (auto alive = weak.lock())
                action(static_cast<Form&>(*alive), static_cast<host::Button&>(control));
        });
    }

    static const host::Color kAccent;

    static constexpr const char* kGetCode = "获取验证码";
    static constexpr const char* kAgain = "重新获取";
    static constexpr const char* kSecondsLeft = "剩余%d秒";
    static constexpr int kCodeSeconds = 30;

protected:
    void showToast(const std::string& message);
    // A server's message as it comes (a number as its text); nothing when absent.
    void showServerMessage(const JsonValue& message);
    // Asks for an SMS code of `type` for `phone` (or for the account `name`); on success the
    // button counts 30 s down disabled, on failure it is ready again at once. The count
    // outlives the form.
    void requestSmsCode(CountdownButton& button, const std::string& phone, const char* type,
                        const std::string& name = std::string());
    // Gives up the keyboard and hands it to `next` (when given).
    static void moveFocus(host::TextEditor& from, host::TextEditor* next);
};

} // namespace sdk
