/*
 * Holds the behaviour and control styling that login forms share. The make functions return
 * controls that belong to no view yet: the caller adds them and attaches tap handlers, for
 * instance with onTap. requestSmsCode joins the parts at run time, turning the server's answer
 * into a toast on the form and a new state for the code button. Its answer may come after either
 * has gone, so it holds both weakly.
 */
#include "sdk/login/LoginFormView.h"

#include "sdk/core/PyxBaseResponse.h"
#include "sdk/core/PyxLoginAPI.h"
#include "sdk/kits/CountdownButton.h"
#include "sdk/kits/JsonValue.h"
#include "sdk/ui/DovMessage.h"
#include "sdk/ui/ImagePyxColor.h"

#include "host/ui/Label.h"
#include "host/ui/Utf16.h"

#include <cstdio>

namespace sdk {

const host::Color LoginFormView::kAccent = host::Color::rgb(255, 120, 0);

void LoginFormView::touchesBegan(const std::vector<host::Touch>&) {
    host::TextEditor::endEditing(*this);
}

// A null field counts as empty here and in text(), so callers need not check for a field the form
// lacks.
std::size_t LoginFormView::length(const host::TextEditor* field) {
    return field ? host::Utf16::length(field->text()) : 0;
}

std::string LoginFormView::text(const host::TextEditor* field) {
    return field ? field->text() : std::string();
}

void LoginFormView::showToast(const std::string& message) {
    DovMessage::showMessage(message, this);
}

void LoginFormView::showServerMessage(const JsonValue& message) {
    if (std::optional<std::string> text = message.textOrNumber())
        DovMessage::showMessage(*text, this);
}

namespace {

std::string secondsTitle(int seconds) {
    // The title fits with room to spare: 9 bytes of UTF-8 text, at most 11 characters for the
    // number and the terminator make 21. A longer format would be cut off, not overrun the buffer.
    char title[32];
    std::snprintf(title, sizeof title, LoginFormView::kSecondsLeft, seconds);
    return title;
}

} // namespace

void LoginFormView::requestSmsCode(CountdownButton& button, const std::string& phone, const char* type,
                                   const std::string& name) {
    // Both the form and the button must already be owned by a shared_ptr here, or shared_from_this
    // has nothing to share. Weak references let either be destroyed while the request is under
    // way.
    std::weak_ptr<host::View> weakForm = shared_from_this();
    std::weak_ptr<host::View> weakButton = button.shared_from_this();
    PyxLoginAPI::getSdkCodeWithNumber(
        phone, name, std::string(type),
        [weakForm, weakButton](std::shared_ptr<PyxBaseResponse> reply) {
            // The form and the button are checked separately: the message needs only the form, and
            // the countdown needs only the button.
            if (auto form = weakForm.lock())
                static_cast<LoginFormView&>(*form).showServerMessage(reply->mesage);
            auto alive = std::static_pointer_cast<CountdownButton>(weakButton.lock());
            if (!alive)
                return;
            alive->setEnabled(false);
            // Shows the full 30 seconds straight away instead of relying on the countdown's first
            // callback for the title.
            alive->setTitle(secondsTitle(kCodeSeconds));
            // Both countdown handlers capture nothing, which is why the count can go on after the
            // form is gone. They are set before the start so that no step of the count misses
            // them.
            alive->countDownChanging([](CountdownButton&, int left) { return secondsTitle(left); });
            alive->countDownFinished([](CountdownButton&, int) { return std::string(kAgain); });
            alive->startCountDownWithSecond(kCodeSeconds);
        },
        [weakForm, weakButton](const JsonValue& message) {
            if (auto form = weakForm.lock())
                static_cast<LoginFormView&>(*form).showServerMessage(message);
            if (auto alive = std::static_pointer_cast<CountdownButton>(weakButton.lock())) {
                // Goes back to the first title even if an earlier countdown had left the retry
                // one.
                alive->setEnabled(true);
                alive->setTitle(kGetCode);
            }
        });
}

void LoginFormView::moveFocus(host::TextEditor& from, host::TextEditor* next) {
    // The old field lets go before the next one takes over. With no next field, as after the last
    // one in a form, the focus is simply given up.
    from.resignFirstResponder();
    if (next)
        next->becomeFirstResponder();
}

std::shared_ptr<host::TextField> LoginFormView::makeNumberField(host::Rect frame,
                                                                const std::string& placeholder,
                                                                const std::string& identifier) {
    auto field = makeField(frame, placeholder);
    field->setKeyboardType(host::KeyboardType::NumberPad);
    field->setAccessibilityIdentifier(identifier);
    // This is why the function is not static like the other make functions: the field reports its
    // edits to this particular form.
    field->setDelegate(this);
    return field;
}

std::shared_ptr<CountdownButton> LoginFormView::makeCodeButton(host::Rect frame,
                                                               const std::string& identifier) {
    auto button = std::make_shared<CountdownButton>(frame);
    // The same title that requestSmsCode restores after a failure, so the two should change
    // together.
    button->setTitle(kGetCode);
    button->setTitleColor(host::Color::white());
    button->titleLabel().setFont(host::Font::system(14));
    button->setBackgroundColor(kAccent);
    button->setAccessibilityIdentifier(identifier);
    return button;
}

std::shared_ptr<host::TextField> LoginFormView::makeField(host::Rect frame, const std::string& placeholder,
                                                          bool secure) {
    auto field = std::make_shared<host::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setFont(host::Font::system(15));
    field->setPlaceholderFont(host::Font::system(15));
    field->setTextColor(host::Color::rgb(51, 51, 51));
    field->setPlaceholderColor(host::Color::rgb(170, 170, 170));
    // Keeps the text and placeholder 12 points away from the border at the left and right.
    field->setTextInset({0, 12, 0, 12});
    field->setSecureTextEntry(secure);
    field->setBackgroundColor(host::Color::white());
    field->layer().setCornerRadius(4);
    field->layer().setBorderWidth(1);
    field->layer().setBorderColor(host::Color::rgb(221, 221, 221));
    return field;
}

std::shared_ptr<host::Button> LoginFormView::makeFilledButton(host::Rect frame, const std::string& title) {
    auto button = std::make_shared<host::Button>(frame);
    button->setTitle(title);
    button->setTitleColor(host::Color::white());
    button->titleLabel().setFont(host::Font::system(16));
    // Images are used instead of a background colour because they can differ by state: disabling
    // the button turns it grey with no further code in the form.
    button->setBackgroundImage(ImagePyxColor::imageWithColor(kAccent));
    button->setBackgroundImage(ImagePyxColor::imageWithColor(host::Color::rgb(200, 200, 200)),
                               host::kControlStateDisabled);
    button->layer().setCornerRadius(4);
    // Without clipping, the square background image would cover the rounded corners.
    button->setClipsToBounds(true);
    return button;
}

std::shared_ptr<host::Button> LoginFormView::makeTextButton(host::Rect frame, const std::string& title,
                                                            double fontSize) {
    auto button = std::make_shared<host::Button>(frame);
    button->setTitle(title);
    button->setTitleColor(kAccent);
    button->titleLabel().setFont(host::Font::system(fontSize));
    return button;
}

// The box has no tick image: the accent fill of the selected state is the mark. It does not toggle
// itself here, so the caller's tap handler has to change the selected state.
std::shared_ptr<host::Button> LoginFormView::makeCheckBox(host::Rect frame) {
    auto box = std::make_shared<host::Button>(frame);
    box->setBackgroundImage(ImagePyxColor::imageWithColor(host::Color::white()));
    box->setBackgroundImage(ImagePyxColor::imageWithColor(kAccent), host::kControlStateSelected);
    box->layer().setBorderWidth(1);
    box->layer().setBorderColor(kAccent);
    box->layer().setCornerRadius(2);
    box->setClipsToBounds(true);
    return box;
}

void LoginFormView::addTitle(const std::string& title) {
    // The width is read once, so the form needs its final frame before this call for the title to
    // be centred.
    auto label = std::make_shared<host::Label>(host::Rect(0, 12, bounds().width, 24));
    label->setText(title);
    label->setFont(host::Font::boldSystem(17));
    label->setTextColor(host::Color::rgb(51, 51, 51));
    label->setTextAlignment(host::TextAlign::Center);
    addSubview(label);
}

} // namespace sdk
