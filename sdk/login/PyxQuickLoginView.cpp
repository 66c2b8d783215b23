/*
 * Offers one button that hands the login over to another app through a URL. doBtnClick() asks the
 * system whether the address from boxURL() can be opened and falls back to downloadURL() if not.
 * Both addresses are built anew for a tap, so they use the settings and ids of that moment.
 */
#include "sdk/login/PyxQuickLoginView.h"

#include "sdk/core/ShareVale.h"
#include "sdk/core/URLEncode.h"
#include "sdk/login/LoginFormView.h"

#include "host/app/UrlOpener.h"
#include "host/storage/Settings.h"

namespace sdk {

PyxQuickLoginView::PyxQuickLoginView(host::Rect frame) : host::View(frame) {}

void PyxQuickLoginView::buildNib() {
    setBackgroundColor(host::Color::white());
    auto open = LoginFormView::makeFilledButton({25, 100, 250, 44}, "打开盒子一键登录");
    open->setAccessibilityIdentifier("doBtnClick");
    // shared_from_this() needs a view already owned by a shared pointer, so buildNib() cannot be
    // called from the constructor.
    std::weak_ptr<host::View> weak = shared_from_this();
    open->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto view = weak.lock())
            static_cast<PyxQuickLoginView&>(*view).doBtnClick();
    });
    addSubview(open);
}

std::string PyxQuickLoginView::boxURL() {
    // A missing game id leaves the address ending in "quickLogin&".
    return std::string(kBoxScheme) + "quickLogin&" + ShareVale::sharedInstance().gameID().value_or("");
}

std::string PyxQuickLoginView::downloadURL() {
    std::string host = host::Settings::standard().getString(kWebHostSetting);
    if (host.empty())
        host = kDefaultWebHost;
    // back() needs a non-empty string, which the default above provides. kDownloadPath has no
    // leading slash, so one is added when the host lacks it.
    if (host.back() != '/')
        host += '/';
    // The channel id is configuration, but it still goes into a query: encode it.
    return host + kDownloadPath +
           "?ag=" + URLEncode::URLEncodedString(ShareVale::sharedInstance().chanelid().value_or(""));
}

void PyxQuickLoginView::doBtnClick() {
    host::UrlOpener& opener = host::UrlOpener::shared();
    const std::string box = boxURL();
    if (opener.canOpen(box))
        opener.open(box);
    else
        opener.open(downloadURL());
}

} // namespace sdk
