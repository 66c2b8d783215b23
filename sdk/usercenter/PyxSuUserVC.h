#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/ViewController.h"
#include "sdk/kits/JsonValue.h"

namespace host {
class Button;
class ImageView;
class Label;
class ScrollView;
class View;
} // namespace host

namespace sdk {

class LayoutConstraint;
class PyxLoginRzView;
class PyxLoginWebView;
class PyxSuBangView;
class PyxSuForgetView;
class PyxSuJieView;

// The user centre's first tab: the player's home data ("sdkhome/index": account, badges,
// balances, coupons, unread messages, phone and real-name state), the two switches, and
// the entries to the other pages and forms, copying the account, logout and close. The
// data loads at set-up and again whenever the page comes back into view.
// PyxSuUserVC.cpp holds the data and the entries, PyxSuUserVCLayout.cpp the layout.
class PyxSuUserVC : public host::ViewController {
public:
    static constexpr const char* kHomePath = "sdkhome/index";
    static constexpr const char* kVersion = "V2.71";
    static constexpr const char* kUnbound = "去绑定";

    PyxSuUserVC();
    ~PyxSuUserVC() override;

    std::function<void()> logoutBlock;

    void loadData();
    void setUpUI();
    void setIsBang(bool bound);
    void setIsRz(bool verified);
    bool isBang() const { return _isBang; }
    bool isRz() const { return _isRz; }
    const JsonValue& dic() const { return _dic; }

    // Entries.
    void goBack();
    void doLogout();
    void doCopy();
    void doAutoLoginBtnClick(host::Button& sender);
    void doShowOrHideSuspenBtn(host::Button& sender);
    void goToWebVc();
    void goToOtherVC(int tag);
    void goToCouponVc();
    void goToPtbVc();
    void goToBillVc();
    void goToStarsVc();
    void goToSubNameVC();
    void showBangView();
    void goToRz();
    void showForgetView();

    // Outlets.
    host::ScrollView& scrollView() const { return *_scrollView; }
    host::ImageView& iconView() const { return *_iconView; }
    host::ImageView& vipPic() const { return *_vipPic; }
    host::ImageView& payPic() const { return *_payPic; }
    LayoutConstraint& payPicLeft() const { return *_payPicLeft; }
    host::Label& nickL() const { return *_nickL; }
    host::Label& nameL() const { return *_nameL; }
    host::Label& ptbL() const { return *_ptbL; }
    host::Label& djqL() const { return *_djqL; }
    host::Label& xinL() const { return *_xinL; }
    host::Label& couponMoneyL() const { return *_couponMoneyL; }
    host::Label& couponNumL() const { return *_couponNumL; }
    host::Label& msgNumL() const { return *_msgNumL; }
    host::Label& mobileTitleL() const { return *_mobileTitleL; }
    host::Label& mobileL() const { return *_mobileL; }
    host::Label& rzL() const { return *_rzL; }
    host::Label& versionL() const { return *_versionL; }
    host::Button& autoLoginBtn() const { return *_autoLoginBtn; }
    host::Button& suspendStatusBtn() const { return *_suspendStatusBtn; }
    host::View& btnsView() const { return *_btnsView; }

    // Overlays, made on first use; null (and not shown) when their nib gives no view.
    host::View& coverView();
    PyxLoginRzView* rzView();
    PyxSuForgetView* forgetView();
    PyxSuBangView* bangView();
    PyxSuJieView* jieView();
    PyxLoginWebView* webView();

    const char* className() const override { return "PyxSuUserVC"; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void _initUI();
    // Lays the cards out across the view's width.
    void layoutCards();
    void showOnCover(const std::shared_ptr<host::View>& form);
    void openWeb(const std::string& name, const std::string& url, bool more);
    template <class Action> void wire(host::Button& button, Action action);

    JsonValue _dic;
    bool _isBang = false;
    bool _isRz = false;
    bool _isLayout = false;
    bool _isFirst = false;

    std::shared_ptr<host::ScrollView> _scrollView;
    std::shared_ptr<host::ImageView> _onePic;
    std::shared_ptr<host::View> _userView, _couponView, _btnsView, _infoView, _setView;
    std::shared_ptr<host::ImageView> _iconView, _vipPic, _payPic;
    std::unique_ptr<LayoutConstraint> _payPicLeft;
    std::shared_ptr<host::Label> _nickL, _nameL, _ptbL, _djqL, _xinL, _couponMoneyL, _couponNumL, _msgNumL,
        _mobileTitleL, _mobileL, _rzL, _versionL;
    std::shared_ptr<host::Button> _closeBtn, _copyBtn, _logoutBtn, _autoLoginBtn, _suspendStatusBtn;

    std::shared_ptr<host::View> _coverView;
    std::shared_ptr<PyxLoginRzView> _rzView;
    std::shared_ptr<PyxSuForgetView> _forgetView;
    std::shared_ptr<PyxSuBangView> _bangView;
    std::shared_ptr<PyxSuJieView> _jieView;
    std::shared_ptr<PyxLoginWebView> _webView;
};

} // namespace sdk
