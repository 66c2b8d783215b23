#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/ScrollViewDelegate.h"
#include "sdk/ui/PyxBaseVC.h"

namespace host {
class Button;
class Image;
class ScrollView;
class View;
class Window;
} // namespace host

namespace sdk {

class LoginResult;
class PyxLoginRzView;
class PyxLoginWebView;
class PyxPhoneLoginView;
class PyxPwdLoginView;
class PyxQuickLoginView;
class PyxRandomLoginView;
class PyxSubView;
class PyxSubViewModel;

// The login window: a window of its own above the game with a card that holds the three
// login pages (phone code, password, one-tap registration) in a pager, then the steps after
// a login (real-name form when demanded, notice when due, sub-account chooser). Only a
// chosen sub-account completes the login: the success callback hears it, the floating
// button and the heartbeat start and the window goes. Failures are shown on the card and
// reported; the window stays.
class PyxLoginVC : public PyxBaseVC, public host::ScrollViewDelegate {
public:
    using SuccessCallback = std::function<void(const std::string& loginTime, const std::string& userName,
                                               const std::string& sign, const std::string& realNameStatus)>;
    using FailedCallback = std::function<void(const std::string& message, const std::string& code)>;

    // The scene "PyxLoginVC" of the storyboard "PyxUserShow" (once; later calls do nothing).
    static void registerLayout();
    // Opens the window; the controller it shows, or null (with a log line) when there is no
    // view kit or layout to show it with.
    static std::shared_ptr<PyxLoginVC> loadAlterLoginVCResultSuccess(SuccessCallback success,
                                                                     FailedCallback failed);

    // The pages and steps, made from their nibs on first use; null (with a log line) when a
    // nib gives no view of the class, and the window goes on without it.
    PyxQuickLoginView* quickView();
    PyxPhoneLoginView* phoneView();
    PyxPwdLoginView* pwdView();
    PyxRandomLoginView* randomView();
    PyxLoginRzView* rzView();
    PyxSubView* subNameView();
    PyxLoginWebView* webView();

    void doTypeBtnClick(host::Button& button);
    void quickLogin();
    void pwdLoginWithName(const std::string& name, const std::string& pwd);
    void phoneLoginWithNumber(const std::string& number, const std::string& code);
    void doRegisterWithName(const std::string& name, const std::string& pwd);
    void initGameView();
    void ShowOrHideNotice();
    void goToSuNameVC();
    void callBackLoginWithModel(const std::shared_ptr<PyxSubViewModel>& model);
    void loginSuccessLogintime(const std::string& loginTime, const std::string& userName,
                               const std::string& sign, const std::shared_ptr<LoginResult>& loginData);
    void loginFailedMessage(const std::string& message, const std::string& code);
    void goBackToPreviousWindow();
    void goToProtocalVc();
    void goToDetailWebVc();
    void goToReceiveWebVcWithUrl(const std::string& url);
    // The view drawn at the screen's scale over the key window's size, opaque.
    std::shared_ptr<host::Image> captureImageFromView(const host::View& view);
    void loadImageFinished(const std::shared_ptr<host::Image>& image);

    void didEndDecelerating(host::ScrollView& view) override;
    bool shouldAutorotate() const override { return false; }

    host::Button* oneBtn() const { return _oneBtn; }
    host::Button* nowBtn() const { return _nowBtn; }
    host::View* indicator() const { return _indicator; }
    host::ScrollView* scrollView() const { return _scrollView; }
    host::View* btnsView() const { return _btnsView; }
    host::View* loginView() const { return _loginView; }
    const std::shared_ptr<LoginResult>& loginData() const { return _loginData; }
    std::shared_ptr<host::Window> keyWindow() const { return _keyWindow.lock(); }

    SuccessCallback SuccessBlock;
    FailedCallback FailedBlock;
    std::string name;
    std::string pwd;

    const char* className() const override { return "PyxLoginVC"; }

    static constexpr const char* kSaved = "注册成功，已截图";
    static constexpr const char* kRegisterFailedCode = "-8";
    static constexpr const char* kAgreementTitle = "用户协议";
    static constexpr const char* kAgreementPath = "Agreement/xieyi";
    static constexpr const char* kDetailTitle = "防沉迷系统详情";
    static constexpr const char* kDetailPath = "Agreement/Information2";
    static constexpr const char* kReceiveTitle = "实名奖励领取";
    static constexpr double kPageWidth = 300.0;
    static constexpr double kStepDelay = 1.0;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void _initUI();
    void _initScrollView();
    void loginSucceeded(const std::shared_ptr<LoginResult>& result);
    void loginFailed(const std::string& message, const std::string& code);
    // The web panel over the real-name form.
    void openWebPanel(const std::string& title, const std::string& url, bool more);
    // A callback that runs only while the controller lives.
    template <class F> auto weakly(F work);

    std::shared_ptr<PyxQuickLoginView> _quickView;
    std::shared_ptr<PyxPhoneLoginView> _phoneView;
    std::shared_ptr<PyxPwdLoginView> _pwdView;
    std::shared_ptr<PyxRandomLoginView> _randomView;
    std::shared_ptr<PyxLoginRzView> _rzView;
    std::shared_ptr<PyxSubView> _subNameView;
    std::shared_ptr<PyxLoginWebView> _webView;
    host::Button* _oneBtn = nullptr;
    host::Button* _nowBtn = nullptr;
    host::View* _indicator = nullptr;
    host::ScrollView* _scrollView = nullptr;
    host::View* _btnsView = nullptr;
    host::View* _loginView = nullptr;
    std::shared_ptr<LoginResult> _loginData;
    // The window it shows in. Not owned: the window owns this controller (through its
    // navigation controller), and the view kit owns the window while it is shown.
    std::weak_ptr<host::Window> _keyWindow;
};

} // namespace sdk
