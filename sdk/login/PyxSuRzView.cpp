/*
 * Reuses the shared real-name form with its skip button hidden and the submit button widened to
 * fill the freed space; a login reply can be attached for the submission to update.
 */
#include "sdk/login/PyxSuRzView.h"

#include "sdk/core/LoginResult.h"

namespace sdk {

PyxSuRzView::PyxSuRzView(host::Rect frame) : RealNameForm(frame) {}

void PyxSuRzView::buildNib() {
    RealNameForm::buildNib("实名认证");
    if (_closeBtn)
        _closeBtn->setHidden(true);
    // In a form 300 wide this gives a button 270 wide, 15 in from either side.
    if (_commitBtn)
        _commitBtn->setFrame({15, 240, bounds().width - 30, 44});
}

void PyxSuRzView::setLoginData(std::shared_ptr<LoginResult> loginData) {
    _loginData = std::move(loginData);
    if (_closeBtn)
        _closeBtn->setHidden(true);
}

} // namespace sdk
