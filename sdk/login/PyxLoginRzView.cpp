/*
 * Adds two text buttons to the real-name form and fits its bottom row to the login reply. buildNib
 * makes the buttons, awakeFromNib then colours the close button, and setLoginData later decides
 * whether the form may be closed. Taps leave through the goToDetail callback or open the session's
 * address with the host's URL opener.
 */
#include "sdk/login/PyxLoginRzView.h"

#include "sdk/core/LoginResult.h"
#include "sdk/core/ShareVale.h"
#include "sdk/ui/ColorXTExtention.h"

#include "host/app/UrlOpener.h"

namespace sdk {

PyxLoginRzView::PyxLoginRzView(host::Rect frame) : RealNameForm(frame) {}

void PyxLoginRzView::buildNib() {
    RealNameForm::buildNib("实名认证");
    auto detail = makeTextButton({25, 165, 120, 24}, "为什么要实名?", 12);
    detail->setAccessibilityIdentifier("showDetail");
    onTap(*detail, *this, [](PyxLoginRzView& form, host::Button&) { form.showDetail(); });
    auto receive = makeTextButton({175, 165, 100, 24}, "领取实名礼包", 12);
    receive->setAccessibilityIdentifier("doReceive");
    onTap(*receive, *this, [](PyxLoginRzView& form, host::Button&) { form.doReceive(); });
    addSubview(detail);
    addSubview(receive);
}

void PyxLoginRzView::awakeFromNib() {
    if (_closeBtn)
        _closeBtn->layer().setBorderColor(ColorXTExtention::colorWithHexString("#999999"));
}

// A null reply counts as not compulsory, so the close button stays and the submit button keeps its
// place beside it.
void PyxLoginRzView::setLoginData(std::shared_ptr<LoginResult> loginData) {
    _loginData = std::move(loginData);
    const bool mustRegister = _loginData && _loginData->isMustRZ;
    if (_closeBtn)
        _closeBtn->setHidden(mustRegister);
    setRzBtnLeft(mustRegister ? kLeftAlone : kLeftBesideClose);
}

// In a form 300 wide, a left of 15 gives a width of 270 and 157.5 gives 127.5, which leaves 15
// free on the right. The offset is stored even when there is no button to move.
void PyxLoginRzView::setRzBtnLeft(double left) {
    _rzBtnLeft = left;
    if (_commitBtn) {
        host::Rect frame = _commitBtn->frame();
        frame.x = left;
        // Alone the button spans the form; beside the close button it keeps its half.
        frame.width = bounds().width - left - 15;
        _commitBtn->setFrame(frame);
    }
}

void PyxLoginRzView::showDetail() {
    if (goToDetail)
        goToDetail();
}

void PyxLoginRzView::doReceive() {
    const Text address = ShareVale::sharedInstance().iosWapBoxUrl;
    if (address && !address->empty())
        host::UrlOpener::shared().open(*address);
}

} // namespace sdk
