/*
 * Collects a name and an identity-card number, submits them and passes the outcome on before
 * closing. doCommit stops at isOK when a field is empty; a successful answer updates the session
 * and any attached login reply, runs `rzBlock` and removes the form, while a failure shows the
 * server's message and leaves the input in place. doClose is the way out without submitting.
 * buildNib comes first, since it creates the fields and buttons the rest works on.
 */
#include "sdk/login/RealNameForm.h"

#include "sdk/core/LoginResult.h"
#include "sdk/core/PyxLoginAPI.h"
#include "sdk/core/ShareVale.h"
#include "sdk/core/rzResult.h"
#include "sdk/login/IdCardNumberField.h"

namespace sdk {

namespace {

Text textOf(const JsonValue& value) {
    return value.textOrNumber();
}

} // namespace

RealNameForm::RealNameForm(host::Rect frame) : LoginFormView(frame) {}

void RealNameForm::buildNib(const std::string& title) {
    setBackgroundColor(host::Color::white());
    layer().setCornerRadius(8);
    addTitle(title);
    auto name = makeField({25, 60, 250, 40}, "请输入真实姓名");
    name->setAccessibilityIdentifier("nameF");
    name->setDelegate(this);
    auto number = std::make_shared<IdCardNumberField>(host::Rect(25, 115, 250, 40));
    {
        // makeField cannot return an IdCardNumberField, so a temporary field is made only to copy
        // its look and is dropped at the end of the block. The corner and border values are not
        // copied from it and have to be changed here by hand.
        auto look = makeField(number->frame(), "请输入身份证号");
        number->setPlaceholder(look->placeholder());
        number->setFont(look->font());
        number->setPlaceholderFont(look->placeholderFont());
        number->setTextColor(look->textColor());
        number->setPlaceholderColor(look->placeholderColor());
        number->setTextInset(look->textInset());
        number->setBackgroundColor(look->backgroundColor());
        number->layer().setCornerRadius(4);
        number->layer().setBorderWidth(1);
        number->layer().setBorderColor(host::Color::rgb(221, 221, 221));
    }
    number->setAccessibilityIdentifier("codeF");
    number->setDelegate(this);
    auto close = makeTextButton({15, 240, 127.5, 44}, "跳过");
    close->setTitleColor(host::Color::rgb(153, 153, 153));
    close->layer().setBorderWidth(1);
    close->layer().setCornerRadius(4);
    close->setAccessibilityIdentifier("closeBtn");
    onTap(*close, *this, [](RealNameForm& form, host::Button&) { form.doClose(); });
    auto commit = makeFilledButton({157.5, 240, 127.5, 44}, "提交");
    commit->setAccessibilityIdentifier("doCommit");
    onTap(*commit, *this, [](RealNameForm& form, host::Button&) { form.doCommit(); });
    _nameF = name.get();
    _codeF = number.get();
    _closeBtn = close.get();
    _commitBtn = commit.get();
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{name, number, close, commit})
        addSubview(view);
}

bool RealNameForm::shouldReturn(host::TextEditor& editor) {
    // Return in the name field moves on to the number; from the number field there is no next
    // field to pass.
    moveFocus(editor, &editor == _nameF ? _codeF : nullptr);
    return true;
}

bool RealNameForm::isOK() {
    // The name is tested first, so with both fields empty only kNoName appears. Only emptiness is
    // tested, not the form of the number.
    if (length(_nameF) == 0) {
        showToast(kNoName);
        return false;
    }
    if (length(_codeF) == 0) {
        showToast(kNoNumber);
        return false;
    }
    return true;
}

void RealNameForm::doCommit() {
    if (!isOK())
        return;
    // The request holds the form until it answers.
    auto self = std::static_pointer_cast<RealNameForm>(shared_from_this());
    PyxLoginAPI::postRealNameToServerWithRealName(
        text(_nameF), text(_codeF),
        [self](std::shared_ptr<rzResult> reply) {
            ShareVale::sharedInstance().setIsRz(textOf(reply->rzStatus));
            // The session is updated even without an attached login reply. The reply is filled in
            // before `rzBlock` runs, so the block can already read the new values from it.
            if (self->_loginData) {
                self->_loginData->isMustRZ = reply->isMustRZ;
                self->_loginData->lmitTime = reply->lmitTime;
                self->_loginData->rzStatus = reply->rzStatus;
            }
            if (self->rzBlock)
                self->rzBlock();
            // Not doClose: without a cover that would run `rzBlock` a second time.
            self->emptyAndRemove();
        },
        [self](const JsonValue& message) { self->showServerMessage(message); });
}

void RealNameForm::doClose() {
    // Keeps the form alive to the end of the method, as the block or the removal of the superview
    // may release the last other reference to it.
    auto self = shared_from_this();
    emptyFields();
    // The cover is the form's superview. With one, closing does not run `rzBlock`; without one it
    // does, before the form is removed.
    if (isShowCover) {
        if (superview())
            superview()->removeFromSuperview();
    } else if (rzBlock) {
        rzBlock();
    }
    removeFromSuperview();
}

void RealNameForm::emptyFields() {
    // The null check lets this run even before buildNib has made the fields.
    for (host::TextField* field : {_nameF, _codeF})
        if (field) {
            field->resignFirstResponder();
            field->setText(std::string());
        }
}

void RealNameForm::emptyAndRemove() {
    auto self = shared_from_this();
    emptyFields();
    if (isShowCover && superview())
        superview()->removeFromSuperview();
    removeFromSuperview();
}

} // namespace sdk
