/*
 * Drives the profile page: it requests the player's home data, shows it in the outlets and opens
 * the other pages and forms. viewDidLoad wires the buttons and starts the first request; a good
 * reply is stored in _dic, and setUpUI fills the labels, pictures and the two state flags from it.
 * Those flags, _isBang and _isRz, then decide which form a tap brings up. Forms are created on
 * first use, kept in members and shown centred on one shared cover, and their callbacks update the
 * page without a new request. Callbacks that can outlive the page hold it weakly.
 */
#include "sdk/usercenter/PyxSuUserVC.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/NetWorkManager.h"
#include "sdk/core/PyxLoginAPI.h"
#include "sdk/core/ShareVale.h"
#include "sdk/core/URLEncode.h"
#include "sdk/kits/NetError.h"
#include "sdk/login/PyxLoginRzView.h"
#include "sdk/login/PyxLoginWebView.h"
#include "sdk/login/PyxSuForgetView.h"
#include "sdk/ui/ButtonPyxImageTitleSpacing.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/DovMessage.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/ImageViewPyxExtension.h"
#include "sdk/ui/LayoutConstraint.h"
#include "sdk/ui/SystemBrowser.h"
#include "sdk/ui/ViewExtension.h"
#include "sdk/usercenter/PyxSuBangView.h"
#include "sdk/usercenter/PyxSuBillVC.h"
#include "sdk/usercenter/PyxSuJieView.h"
#include "sdk/usercenter/PyxSuOrderVC.h"
#include "sdk/usercenter/PyxSuSubNameVC.h"
#include "sdk/usercenter/PyxSuTabBarVC.h"
#include "sdk/usercenter/PyxSuWebVC.h"
#include "sdk/usercenter/PyxUserMsgVC.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/app/MainQueue.h"
#include "host/device/Pasteboard.h"
#include "host/device/SystemLog.h"
#include "host/storage/Settings.h"
#include "host/ui/AlertController.h"
#include "host/ui/Button.h"
#include "host/ui/GestureRecognizer.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/NavigationController.h"
#include "host/ui/ScrollView.h"

namespace sdk {

// Both are defined here rather than in the header because the unique_ptr to LayoutConstraint needs
// the complete type to destroy it, and the header only declares that class.
PyxSuUserVC::PyxSuUserVC() = default;
PyxSuUserVC::~PyxSuUserVC() = default;

template <class Action> void PyxSuUserVC::wire(host::Button& button, Action action) {
    // The page owns its buttons, so a handler with a strong pointer to the page would keep both
    // alive. The cast back to PyxSuUserVC holds because the weak pointer is made from this object.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    button.addTarget(host::kControlEventTouchUpInside, [weak, action](host::Control& control) {
        if (auto page = std::static_pointer_cast<PyxSuUserVC>(weak.lock()))
            action(*page, static_cast<host::Button&>(control));
    });
}

void PyxSuUserVC::viewDidLoad() {
    host::ViewController::viewDidLoad();
    _initUI();
}

void PyxSuUserVC::_initUI() {
    UserCenterLayouts::registerAll();
    _versionL->setText(kVersion);
    _onePic->setImage(ImagePyxColor::imageWithColor(ColorXTExtention::colorWithHexString("#6036E7")));
    // The setting is stored in the negative: isNotAutoLogin false shows the switch as selected.
    // doAutoLoginBtnClick writes it back with the same inversion.
    _autoLoginBtn->setSelected(!ShareVale::sharedInstance().isNotAutoLogin());
    wire(*_closeBtn, [](PyxSuUserVC& page, host::Button&) { page.goBack(); });
    wire(*_copyBtn, [](PyxSuUserVC& page, host::Button&) { page.doCopy(); });
    wire(*_logoutBtn, [](PyxSuUserVC& page, host::Button&) { page.doLogout(); });
    wire(*_autoLoginBtn, [](PyxSuUserVC& page, host::Button& sender) { page.doAutoLoginBtnClick(sender); });
    wire(*_suspendStatusBtn,
         [](PyxSuUserVC& page, host::Button& sender) { page.doShowOrHideSuspenBtn(sender); });
    // Each entry pairs a button's view tag with the method its tap runs. A tag with no button in
    // the layout is skipped, so a new entry needs both a row here and a matching tag in the
    // layout.
    const std::pair<int, void (PyxSuUserVC::*)()> entries[] = {
        {300, &PyxSuUserVC::goToPtbVc},     {301, &PyxSuUserVC::goToBillVc},
        {302, &PyxSuUserVC::goToStarsVc},   {420, &PyxSuUserVC::goToSubNameVC},
        {421, &PyxSuUserVC::showBangView},  {422, &PyxSuUserVC::goToRz},
        {423, &PyxSuUserVC::showForgetView}};
    for (const auto& [tag, action] : entries) {
        if (auto* button = dynamic_cast<host::Button*>(view().viewWithTag(tag))) {
            // A structured binding can't be captured by a lambda before C++20, so the member
            // pointer is first copied into an ordinary variable.
            auto entry = action;
            wire(*button, [entry](PyxSuUserVC& page, host::Button&) { (page.*entry)(); });
        }
    }
    if (auto* coupons = dynamic_cast<host::Button*>(_couponView->viewWithTag(310)))
        wire(*coupons, [](PyxSuUserVC& page, host::Button&) { page.goToCouponVc(); });
    // The picture has to accept touches for the tap recognizer added next to receive them.
    _payPic->setUserInteractionEnabled(true);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    _payPic->addGestureRecognizer(
        std::make_shared<host::TapGestureRecognizer>([weak](host::GestureRecognizer&) {
            if (auto page = std::static_pointer_cast<PyxSuUserVC>(weak.lock()))
                page->goToWebVc();
        }));
    loadData();
}

void PyxSuUserVC::viewWillAppear(bool animated) {
    host::ViewController::viewWillAppear(animated);
    if (host::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true, animated);
    // Despite its name, _isFirst is false only until the first appearance. That one skips the
    // request because _initUI has just made it; each later appearance, such as coming back from a
    // pushed page, loads again and picks up changes made there.
    if (_isFirst)
        loadData();
    _isFirst = true;
}

void PyxSuUserVC::viewWillDisappear(bool animated) {
    host::ViewController::viewWillDisappear(animated);
    // Undoes the hiding done on appearing, so that a page pushed from here has its navigation bar.
    if (host::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

void PyxSuUserVC::viewDidLayoutSubviews() {
    host::ViewController::viewDidLayoutSubviews();
    // The cards are laid out on every pass, before the one-time part below, so the shadows and
    // button insets are worked out from cards that already have their sizes.
    layoutCards();
    // Layout passes repeat, for instance after each setUpUI. Without this guard, every pass would
    // attach another handler to the four buttons, and one tap would then open its page several
    // times.
    if (_isLayout)
        return;
    _isLayout = true;
    ViewExtension::setShadowWithCornerRadius(*_userView, 10, 3, {0, 2});
    for (host::View* card : {_couponView.get(), _btnsView.get(), _infoView.get(), _setView.get()})
        ViewExtension::setShadowWithRadius(*card, 10);
    for (int tag = 10; tag <= 13; ++tag) {
        auto* button = dynamic_cast<host::Button*>(_btnsView->viewWithTag(tag));
        if (!button)
            continue;
        // The tag is captured by value, so each button keeps its own number and goToOtherVC can
        // tell the four apart.
        wire(*button, [tag](PyxSuUserVC& page, host::Button&) { page.goToOtherVC(tag); });
        ButtonPyxImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(*button, 0, 4);
    }
}

void PyxSuUserVC::loadData() {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    for (const auto& [key, value] :
         {std::make_pair("username", store.userName()), std::make_pair("appid", store.appID()),
          std::make_pair("gid", store.gameID()), std::make_pair("cpsId", store.chanelid())})
        if (value)
            request.set(key, *value);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        kHomePath, request,
        [weak](const JsonValue& reply) {
            // The reply may arrive after the page has been closed, in which case it is dropped.
            auto page = std::static_pointer_cast<PyxSuUserVC>(weak.lock());
            if (!page)
                return;
            // In the reply, "a" is the status with 1 for success, "b" the message and "c" the
            // data. Another status shows the message and leaves _dic and the labels as they were
            // from the last good reply.
            if (reply["a"].intValue() != 1) {
                DovMessage::showMessage(reply["b"].textOrNumber(), &page->view());
                return;
            }
            // _dic is replaced before setUpUI runs, because setUpUI and setIsBang read from it and
            // take no data as arguments.
            page->_dic = reply["c"];
            page->setUpUI();
        },
        [weak](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxSuUserVC>(weak.lock()))
                DovMessage::showMessage(std::string(PyxLoginAPI::kServerError), &page->view());
        });
}

void PyxSuUserVC::setUpUI() {
    const JsonValue& info = _dic["uinfo"];
    ImageViewPyxExtension::setGameIconWithUrlStr(_iconView, info["avatar"].textOrNumber().value_or(""),
                                                 "pyx_noPic.png");
    const std::string vip = info["vippic"].textOrNumber().value_or("");
    // The badge and the offset of the picture beside it change together: 60 leaves room for a
    // shown badge, 5 closes the gap when there is none. Both branches set both, since the page is
    // refilled on every load and the badge may come or go.
    if (!vip.empty()) {
        _vipPic->setHidden(false);
        ImageViewPyxExtension::setGameIconWithUrlStr(_vipPic, vip, "");
        _payPicLeft->setConstant(60);
    } else {
        _vipPic->setHidden(true);
        _payPicLeft->setConstant(5);
    }
    ImageViewPyxExtension::setGameIconWithUrlStr(_payPic, info["paypic"].textOrNumber().value_or(""), "");
    const std::string nick = info["nicename"].textOrNumber().value_or("");
    // An empty or absent nickname shows the placeholder text instead of a blank label.
    _nickL->setText(nick.empty() ? "昵称" : nick);
    _nameL->setText("账号：" + info["user_login"].textForm());
    _ptbL->setText(info["money"].textForm());
    _djqL->setText(info["djq"].textForm());
    _xinL->setText(info["starcoin"].textForm());
    setIsBang(info["ismobile"].boolValue());
    setIsRz(info["id_card"].boolValue());
    const JsonValue& coupon = _dic["coupon"];
    _couponMoneyL->setAttributedText(URLEncode::getPriceAttribute(
        "￥" + coupon["money"].textForm(), host::Font::system(14, host::FontWeight::Medium)));
    _couponNumL->setText("共" + coupon["count"].textForm() + "张");
    const int unread = info["weidu"].intValue();
    // The number is hidden below 1, so 0 or a negative count shows nothing; a hidden label keeps
    // its old text.
    _msgNumL->setHidden(unread < 1);
    if (unread >= 1)
        _msgNumL->setText(std::to_string(unread));
    // The new offset and texts can change the sizes of the content, so another pass through
    // layoutCards is requested.
    view().setNeedsLayout();
}

void PyxSuUserVC::setIsBang(bool bound) {
    _isBang = bound;
    if (bound) {
        _mobileTitleL->setText("更换手机号");
        // The number comes from the last loaded data. A caller that has a newer one must set the
        // label after this call, as the bind form's callback does.
        _mobileL->setText(_dic["uinfo"]["mobile"].textForm());
        _mobileL->setTextColor(host::Color::grey(1.0 / 3.0));
    } else {
        _mobileTitleL->setText("手机绑定");
        // showForgetView compares the label with this same constant to find out whether a phone is
        // bound, so the text has a meaning beyond display.
        _mobileL->setText(kUnbound);
        _mobileL->setTextColor(ColorXTExtention::colorWithHexString("#999999"));
    }
}

void PyxSuUserVC::setIsRz(bool verified) {
    _isRz = verified;
    _rzL->setText(verified ? "已认证" : "未认证");
    _rzL->setTextColor(verified ? host::Color::grey(1.0 / 3.0)
                                : ColorXTExtention::colorWithHexString("#999999"));
}

void PyxSuUserVC::goBack() {
    UserCenterLayouts::closeUserCentre(*this);
}

void PyxSuUserVC::doLogout() {
    // The tab bar controller installs this block for the profile tab; with no block set, a tap on
    // logout does nothing.
    if (logoutBlock)
        logoutBlock();
}

void PyxSuUserVC::doCopy() {
    host::Pasteboard::general().setString(_dic["uinfo"]["user_login"].textOrNumber().value_or(""));
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    // The message is shown 0.1 seconds later, through a weak pointer since the page may be gone by
    // then.
    host::MainQueue::main().after(0.1, [weak] {
        if (auto page = weak.lock())
            DovMessage::showMessage(std::string("账号复制成功"), &page->view());
    });
}

void PyxSuUserVC::doAutoLoginBtnClick(host::Button& sender) {
    sender.setSelected(!sender.isSelected());
    // The switch is flipped first and its new state stored inverted: turning it off makes
    // isSelected false and isNotAutoLogin true.
    ShareVale::sharedInstance().setIsNotAutoLogin(!sender.isSelected());
}

void PyxSuUserVC::doShowOrHideSuspenBtn(host::Button& sender) {
    if (!sender.isSelected()) {
        // The flag lives in memory until the game starts again, as the alert says.
        sender.setSelected(true);
        return;
    }
    auto alert = std::make_shared<host::AlertController>(
        "温馨提示", "确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗");
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    // The switch changes only once the player confirms; cancelling leaves it on and the flag
    // untouched. After confirming, isSelected is false, so isHideSuspend becomes true.
    alert->addAction("确定", host::AlertAction::Style::Default, [weak](host::AlertAction&) {
        auto page = std::static_pointer_cast<PyxSuUserVC>(weak.lock());
        if (!page)
            return;
        page->_suspendStatusBtn->setSelected(false);
        ShareVale::sharedInstance().isHideSuspend = !page->_suspendStatusBtn->isSelected();
    });
    alert->addAction("取消", host::AlertAction::Style::Cancel);
    present(alert, true);
}

void PyxSuUserVC::goToWebVc() {
    PyxSuWebVC::pushOnto(*this, "用户头衔等级说明", AccountServer::baseURL() + "Agreement/tx");
}

void PyxSuUserVC::goToOtherVC(int tag) {
    std::shared_ptr<host::ViewController> next;
    // Tag 10 leaves the app for the browser and pushes nothing, hence the early return. The other
    // three choose a page that the shared call at the end pushes; 13, the last of the wired tags,
    // takes the final branch.
    if (tag == 10) {
        SystemBrowser::open(ShareVale::sharedInstance().iosWapBoxUrl.value_or(""));
        return;
    }
    if (tag == 11) {
        auto messages = std::make_shared<PyxUserMsgVC>();
        std::weak_ptr<host::ViewController> weak = weak_from_this();
        messages->refreshBlock = [weak] {
            auto page = std::static_pointer_cast<PyxSuUserVC>(weak.lock());
            if (!page)
                return;
            // The count is lowered on the label itself, without a request: "3" becomes "2", and
            // "1" becomes "0" and is hidden. The next appearance of the page replaces it with the
            // loaded number.
            const int count = readInt32(page->_msgNumL->text());
            page->_msgNumL->setText(std::to_string(count - 1));
            if (count <= 1)
                page->_msgNumL->setHidden(true);
        };
        next = messages;
    } else if (tag == 12) {
        auto web = std::dynamic_pointer_cast<PyxSuWebVC>(UserCenterLayouts::instantiate("PyxSuWebVC"));
        if (!web)
            return;
        web->name = "智能客服";
        web->url = PyxSuTabBarVC::serviceChatAddress();
        web->isShowSuperVc = true;
        next = web;
    } else {
        next = std::make_shared<PyxSuOrderVC>();
    }
    UserCenterLayouts::pushPage(*this, next);
}

void PyxSuUserVC::goToCouponVc() {
    UserCenterLayouts::pushPage(*this, UserCenterLayouts::instantiate("PyxSuCouponVC"));
}

void PyxSuUserVC::goToPtbVc() {
    if (auto bills = std::dynamic_pointer_cast<PyxSuBillVC>(UserCenterLayouts::instantiate("PyxSuBillVC"))) {
        // The coin, bill and star entries open the same page class. The flag has to be set before
        // the push so that it is in place when the page loads; goToBillVc sets neither flag.
        bills->isPtb = true;
        UserCenterLayouts::pushPage(*this, bills);
    }
}

void PyxSuUserVC::goToBillVc() {
    UserCenterLayouts::pushPage(*this, UserCenterLayouts::instantiate("PyxSuBillVC"));
}

void PyxSuUserVC::goToStarsVc() {
    if (auto bills = std::dynamic_pointer_cast<PyxSuBillVC>(UserCenterLayouts::instantiate("PyxSuBillVC"))) {
        bills->isStars = true;
        UserCenterLayouts::pushPage(*this, bills);
    }
}

void PyxSuUserVC::goToSubNameVC() {
    auto page = std::dynamic_pointer_cast<PyxSuSubNameVC>(UserCenterLayouts::instantiate("PyxSuSubNameVC"));
    if (!page)
        return;
    page->iconUrl = _dic["uinfo"]["avatar"].textOrNumber().value_or("");
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    // A logout on the sub-account page passes through this page's own block to the tab bar's
    // logoutRelay, so both pages end the centre by one path. The block is looked up at the time of
    // the tap, not when the page is opened.
    page->logoutBlock = [weak] {
        auto self = std::static_pointer_cast<PyxSuUserVC>(weak.lock());
        if (self && self->logoutBlock)
            self->logoutBlock();
    };
    UserCenterLayouts::pushPage(*this, page);
}

host::View& PyxSuUserVC::coverView() {
    // One cover serves all the forms and is kept after its first use.
    if (!_coverView) {
        _coverView = std::make_shared<host::View>(view().frame());
        _coverView->setBackgroundColor(host::Color::black().withAlpha(0.2));
        _coverView->setAccessibilityIdentifier("coverView");
    }
    return *_coverView;
}

void PyxSuUserVC::showOnCover(const std::shared_ptr<host::View>& form) {
    host::View& cover = coverView();
    // The cover keeps the frame it was created with, so it is fitted to the current bounds each
    // time. The form's centre follows from that: a cover of 300 by 600 puts it at 150, 300.
    cover.setFrame(view().bounds());
    form->setCenter({cover.bounds().width / 2, cover.bounds().height / 2});
    cover.addSubview(form);
    view().addSubview(cover.shared_from_this());
}

namespace {

// An overlay whose nib gives no view of its class is not shown; the page stays as it is.
template <class V> std::shared_ptr<V> overlayFromNib(const char* nib) {
    UserCenterLayouts::registerAll();
    // The cast gives null both when the nib yields nothing and when its view is of another class,
    // so callers have a single case to check.
    auto view = std::dynamic_pointer_cast<V>(ViewExtension::ViewFromXib(nib));
    if (!view)
        host::SystemLog::write((std::string("user centre: no view from the nib ") + nib).c_str());
    return view;
}

} // namespace

PyxSuBangView* PyxSuUserVC::bangView() {
    if (!_bangView) {
        _bangView = overlayFromNib<PyxSuBangView>("PyxSuBangView");
        // A failed load is not remembered: the member stays null and the next tap tries the nib
        // again. The other overlay getters behave the same way.
        if (!_bangView)
            return nullptr;
        std::weak_ptr<host::ViewController> weak = weak_from_this();
        _bangView->backBlock = [weak](const std::string& phone) {
            auto page = std::static_pointer_cast<PyxSuUserVC>(weak.lock());
            if (!page)
                return;
            DovMessage::showMessage(std::string("绑定成功"), &page->view());
            page->setIsBang(true);
            // This must follow setIsBang(true), which fills the label from _dic, where the number
            // just bound is not yet stored. In the other order the older value would overwrite it.
            page->_mobileL->setText(phone);
        };
    }
    return _bangView.get();
}

PyxSuJieView* PyxSuUserVC::jieView() {
    if (!_jieView) {
        _jieView = overlayFromNib<PyxSuJieView>("PyxSuJieView");
        if (!_jieView)
            return nullptr;
        std::weak_ptr<host::ViewController> weak = weak_from_this();
        _jieView->backBlock = [weak] {
            auto page = std::static_pointer_cast<PyxSuUserVC>(weak.lock());
            if (!page)
                return;
            DovMessage::showMessage(std::string("解绑成功"), &page->view());
            // Clearing the flag also makes the next tap on this entry open the bind form instead
            // of the unbind one.
            page->setIsBang(false);
        };
    }
    return _jieView.get();
}

void PyxSuUserVC::showBangView() {
    // A bound phone gets the unbind form and an unbound one the bind form. The cast gives both
    // branches the common base type that the conditional needs.
    host::View* form = _isBang ? static_cast<host::View*>(jieView()) : bangView();
    if (form)
        showOnCover(form->shared_from_this());
}

PyxLoginRzView* PyxSuUserVC::rzView() {
    if (!_rzView) {
        _rzView = overlayFromNib<PyxLoginRzView>("PyxLoginRzView");
        if (!_rzView)
            return nullptr;
        _rzView->isShowCover = true;
        std::weak_ptr<host::ViewController> weak = weak_from_this();
        _rzView->rzBlock = [weak] {
            auto page = std::static_pointer_cast<PyxSuUserVC>(weak.lock());
            if (!page)
                return;
            DovMessage::showMessage(std::string("认证成功"), &page->view());
            page->setIsRz(true);
        };
        // Both links open in the web overlay on top of the form rather than as a pushed page, so
        // the form stays in place beneath. They differ in the flag passed on to setIsShowMore.
        _rzView->goToDetail = [weak] {
            if (auto page = std::static_pointer_cast<PyxSuUserVC>(weak.lock()))
                page->openWeb("防沉迷系统详情", AccountServer::baseURL() + "Agreement/Information2", false);
        };
        _rzView->goToReceive = [weak](const std::string& address) {
            if (auto page = std::static_pointer_cast<PyxSuUserVC>(weak.lock()))
                page->openWeb("实名奖励领取", address, true);
        };
    }
    return _rzView.get();
}

PyxLoginWebView* PyxSuUserVC::webView() {
    if (!_webView)
        _webView = overlayFromNib<PyxLoginWebView>("PyxLoginWebView");
    return _webView.get();
}

void PyxSuUserVC::openWeb(const std::string& name, const std::string& url, bool more) {
    PyxLoginWebView* web = webView();
    PyxLoginRzView* form = rzView();
    if (!web || !form)
        return;
    // The web overlay is reused, so name, address and flag are all set on every opening; one left
    // out would keep its value from the previous link.
    web->setName(name);
    web->setUrl(url);
    web->setIsShowMore(more);
    form->addSubview(web->shared_from_this());
}

void PyxSuUserVC::goToRz() {
    // A player already verified has nothing to fill in, so the tap is ignored.
    if (_isRz)
        return;
    if (PyxLoginRzView* form = rzView())
        showOnCover(form->shared_from_this());
}

PyxSuForgetView* PyxSuUserVC::forgetView() {
    if (!_forgetView) {
        _forgetView = overlayFromNib<PyxSuForgetView>("PyxSuForgetView");
        if (!_forgetView)
            return nullptr;
        _forgetView->isShowCover = true;
    }
    return _forgetView.get();
}

void PyxSuUserVC::showForgetView() {
    // Resetting needs a bound phone, and the label's text stands for that state. Showing other
    // wording for an unbound phone in setIsBang would let this check pass.
    if (_mobileL->text() == kUnbound) {
        DovMessage::showMessage(std::string("请先绑定手机号"), &view());
        return;
    }
    if (PyxSuForgetView* form = forgetView())
        showOnCover(form->shared_from_this());
}

} // namespace sdk
