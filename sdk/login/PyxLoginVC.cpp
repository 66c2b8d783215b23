/*
 * Runs the login from opening a window over the game to handing the chosen sub-account back to the
 * caller. A page or a stored account starts a server call; its success is saved in the session and
 * in _loginData, then leads through the real-name form or straight on to the notice and the
 * sub-account chooser. The steps are chained by callbacks wrapped in weakly, so a reply that comes
 * after the controller is gone does nothing. The card built in loadView carries the pages, the
 * progress overlay, the form and the chooser, so the view must be loaded before any step runs.
 */
#include "sdk/login/PyxLoginVC.h"

#include <cmath>
#include <cstdio>

#include "sdk/core/DaluSDK.h"
#include "sdk/core/AccountServer.h"
#include "sdk/core/GetNotice.h"
#include "sdk/core/LoginResult.h"
#include "sdk/core/PyxLoginAPI.h"
#include "sdk/core/RegisterResult.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/ProgressOverlay.h"
#include "sdk/login/LoginLayouts.h"
#include "sdk/login/PyxLoginRzView.h"
#include "sdk/login/PyxLoginWebView.h"
#include "sdk/login/PyxNoticeVC.h"
#include "sdk/login/PyxPhoneLoginView.h"
#include "sdk/login/PyxPwdLoginView.h"
#include "sdk/login/PyxQuickLoginView.h"
#include "sdk/login/PyxRandomLoginView.h"
#include "sdk/login/PyxSubView.h"
#include "sdk/login/PyxSubViewModel.h"
#include "sdk/ui/DovMessage.h"
#include "sdk/ui/DovWindowManager.h"
#include "sdk/ui/PyxNavigationController.h"
#include "sdk/ui/ViewExtension.h"
#include "sdk/usercenter/DovHelperBtn.h"
#include "sdk/usercenter/PyxSuWebVC.h"

#include "host/app/MainQueue.h"
#include "host/device/PhotoAlbum.h"
#include "host/device/SystemLog.h"
#include "host/ui/Button.h"
#include "host/ui/Image.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/ScrollView.h"
#include "host/ui/TextView.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

namespace sdk {

namespace {

// The card's height is the mode buttons plus one page: 40 + 270 = 310. The lift is larger than the
// card, so that a shift by it carries the card well away from its resting place.
constexpr double kCardWidth = 300.0;
constexpr double kCardHeight = 310.0;
constexpr double kModeHeight = 40.0;
constexpr double kPageHeight = 270.0;
constexpr double kCardLift = 600.0;
const char* const kModeTitles[] = {"手机登录", "账号登录", "一键注册"};

// A field for which textOrNumber has nothing becomes an empty string, so messages and codes can be
// passed on without another check.
std::string textOf(const JsonValue& value) {
    return value.textOrNumber().value_or("");
}

// Makes sure the nibs are registered, then loads one and checks its class. A missing nib and a
// view of another class both end as null with the same log line. With keepNibFrame set, the frame
// argument is ignored and the view keeps the size its nib gave it.
template <class V> std::shared_ptr<V> fromNib(const char* nib, host::Rect frame, bool keepNibFrame = false) {
    LoginLayouts::registerAll();
    auto view = std::dynamic_pointer_cast<V>(ViewExtension::ViewFromXib(nib));
    if (!view)
        host::SystemLog::write((std::string("login window: no view from the nib ") + nib).c_str());
    else if (!keepNibFrame)
        view->setFrame(frame);
    return view;
}

} // namespace

// Holds the controller weakly while waiting and strongly while the work runs, so it cannot be
// destroyed halfway through a callback. Views and buttons owned by the controller store these
// callbacks; a strong capture would make a cycle that keeps both alive. The return type is
// deduced, so this definition has to stand above its uses.
template <class F> auto PyxLoginVC::weakly(F work) {
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    return [weak, work](auto&&... arguments) {
        if (auto alive = std::static_pointer_cast<PyxLoginVC>(weak.lock()))
            work(*alive, std::forward<decltype(arguments)>(arguments)...);
    };
}

void PyxLoginVC::registerLayout() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The factory uses make_shared because weakly depends on weak_from_this, which gives an empty
    // pointer for an object that no shared_ptr owns; its callbacks would then do nothing.
    host::LayoutRegistry::shared().registerController("PyxUserShow", "PyxLoginVC",
                                                      [] { return std::make_shared<PyxLoginVC>(); });
}

std::shared_ptr<PyxLoginVC> PyxLoginVC::loadAlterLoginVCResultSuccess(SuccessCallback success,
                                                                      FailedCallback failed) {
    // The floating button is out of the way while the login window is up; loginSuccessLogintime
    // brings it back unless the session hides it.
    DovHelperBtn::hide();
    registerLayout();
    LoginLayouts::registerAll();
    PyxNoticeVC::registerLayout();
    PyxLoginWebView::registerLayout();
    PyxSuWebVC::registerLayout();
    auto controller = std::dynamic_pointer_cast<PyxLoginVC>(
        host::LayoutRegistry::shared().instantiateController("PyxUserShow", "PyxLoginVC"));
    host::ViewKit* kit = host::ViewKit::current();
    if (!controller || !kit) {
        host::SystemLog::write(kit ? "login window: no layout for the window"
                                   : "login window: no view kit to show it");
        return nullptr;
    }
    // Set before the controller is pushed and shown, because viewDidLoad can start a login with
    // the stored account, and its outcome is reported through these two callbacks.
    controller->SuccessBlock = std::move(success);
    controller->FailedBlock = std::move(failed);
    const host::Size screen = kit->screenSize();
    auto window = std::make_shared<host::Window>(host::Rect(0, 0, screen.width, screen.height));
    auto nav = std::make_shared<PyxNavigationController>();
    nav->pushViewController(controller, false);
    window->setRootViewController(nav);
    controller->_keyWindow = window;
    // Shown last at the normal level, so it lies above the game without becoming key.
    kit->showWindow(window);
    // The backdrop starts fully clear and darkens to half black in half a second;
    // goBackToPreviousWindow fades it out again before the window is removed.
    window->setBackgroundColor(host::Color::black().withAlpha(0));
    std::weak_ptr<host::Window> weakWindow = window;
    host::View::animate(0.5, [weakWindow] {
        if (auto shown = weakWindow.lock())
            shown->setBackgroundColor(host::Color::black().withAlpha(0.5));
    });
    return controller;
}

// Builds the view tree and keeps raw pointers to the parts used later. The tree owns them, so the
// pointers are good for as long as the root view keeps these children. Without a view kit the root
// falls back to 960 by 640.
void PyxLoginVC::loadView() {
    const host::ViewKit* kit = host::ViewKit::current();
    const host::Size screen = kit ? kit->screenSize() : host::Size{960, 640};
    auto root = std::make_shared<host::View>(host::Rect(0, 0, screen.width, screen.height));
    auto card = std::make_shared<host::View>(host::Rect(0, 0, kCardWidth, kCardHeight));
    card->setBackgroundColor(host::Color::white());
    card->setAccessibilityIdentifier("loginView");
    auto buttons = std::make_shared<host::View>(host::Rect(0, 0, kCardWidth, kModeHeight));
    buttons->setAccessibilityIdentifier("btnsView");
    const double width = kCardWidth / 3;
    for (int page = 0; page < 3; ++page) {
        auto button = std::make_shared<host::Button>(host::Rect(page * width, 0, width, kModeHeight - 2));
        button->setTitle(kModeTitles[page]);
        button->setTitleColor(host::Color::rgb(102, 102, 102));
        button->setTitleColor(LoginFormView::kAccent, host::kControlStateSelected);
        // The tag carries the page number: 10, 11 and 12 stand for pages 0, 1 and 2.
        // doTypeBtnClick subtracts the 10 to find the scroll offset, and didEndDecelerating adds
        // it to find the button, so the three places must agree.
        button->setTag(10 + page);
        button->addTarget(host::kControlEventTouchUpInside,
                          weakly([](PyxLoginVC& vc, host::Control& control) {
                              vc.doTypeBtnClick(static_cast<host::Button&>(control));
                          }));
        if (page == 0) {
            button->setSelected(true);
            _oneBtn = button.get();
        }
        buttons->addSubview(button);
    }
    // Sits in the lowest 2 points of the button row, which the buttons leave free by being 38 high
    // instead of 40. Its x is set in _initUI.
    auto indicator = std::make_shared<host::View>(host::Rect(0, kModeHeight - 2, 40, 2));
    indicator->setBackgroundColor(LoginFormView::kAccent);
    indicator->setAccessibilityIdentifier("indicator");
    auto pager = std::make_shared<host::ScrollView>(host::Rect(0, kModeHeight, kPageWidth, kPageHeight));
    pager->setAccessibilityIdentifier("scrollView");
    _btnsView = buttons.get();
    _indicator = indicator.get();
    _scrollView = pager.get();
    _loginView = card.get();
    card->addSubview(buttons);
    card->addSubview(indicator);
    card->addSubview(pager);
    root->addSubview(card);
    setView(root);
}

// The order matters: _initUI sets the current button and _initScrollView makes the pages, and both
// must be done before an account can be filled in or a page switched to.
void PyxLoginVC::viewDidLoad() {
    PyxBaseVC::viewDidLoad();
    _initUI();
    _initScrollView();
    // An account the box app handed over fills the password page; it was never stored.
    std::optional<DaluSDK::BoxAccount> box = DaluSDK::takeBoxAccount();
    PyxPwdLoginView* page = pwdView();
    if (box && page && page->nameF() && page->pwdF()) {
        page->nameF()->setText(box->userName);
        page->pwdF()->setText(box->password);
        // Tag 11 is the password button, so the pager moves to offset 300 and the filled fields
        // come into view. The player still has to start this login from the page.
        if (auto* button = dynamic_cast<host::Button*>(_btnsView->viewWithTag(11)))
            doTypeBtnClick(*button);
    }
    ShareVale& session = ShareVale::sharedInstance();
    // Style 1 is what loginSucceeded stores, so an earlier successful login is repeated here
    // unless the session rules automatic login out. A missing name or password is sent as an empty
    // string.
    if (session.loginStyle() == 1 && !session.isNotAutoLogin())
        pwdLoginWithName(session.userName().value_or(""), session.passWord().value_or(""));
}

void PyxLoginVC::_initUI() {
    view().setBackgroundColor(host::Color::clear());
    _nowBtn = _oneBtn;
    host::Rect mark = _indicator->frame();
    // Centres the mark under the first button: with a button 100 wide at x 0 and a mark 40 wide, x
    // becomes 0 + (100 - 40) / 2 = 30.
    mark.x = _oneBtn->frame().x + (_oneBtn->frame().width - mark.width) / 2;
    _indicator->setFrame(mark);
    // Parks the card above the screen until viewDidAppear springs it down. On a view 640 high the
    // card rests at y 165, so the shift puts it at -435 with its lower edge at -125.
    _loginView->setTransform(host::AffineTransform::translation(0, -kCardLift));
    _loginView->layer().setCornerRadius(8.0);
    _loginView->setClipsToBounds(true);
}

void PyxLoginVC::_initScrollView() {
    // Three pages of 300 make 900 of width, matching the x positions 0, 300 and 600 that the page
    // getters use. The height of 0 leaves nothing to scroll vertically.
    _scrollView->setContentSize({3 * kPageWidth, 0});
    _scrollView->setPagingEnabled(true);
    _scrollView->setBounces(false);
    _scrollView->setDelegate(this);
    // This first use makes the three pages. One that could not be made is skipped and its slot
    // stays blank, while the others keep their places and their buttons still match.
    for (host::View* page : {static_cast<host::View*>(phoneView()), static_cast<host::View*>(pwdView()),
                             static_cast<host::View*>(randomView())})
        if (page)
            _scrollView->addSubview(page->shared_from_this());
}

void PyxLoginVC::viewDidLayoutSubviews() {
    PyxBaseVC::viewDidLayoutSubviews();
    const host::Rect b = view().bounds();
    // Centres the card whenever the layout changes; a view of 960 by 640 gives the origin (330,
    // 165).
    _loginView->setFrame({(b.width - kCardWidth) / 2, (b.height - kCardHeight) / 2, kCardWidth, kCardHeight});
}

// The bar is hidden just for this page: viewWillDisappear shows it again, so that a page pushed on
// top, such as the agreement, has it.
void PyxLoginVC::viewWillAppear(bool animated) {
    PyxBaseVC::viewWillAppear(animated);
    hiddenNavBar(true);
}

void PyxLoginVC::viewDidAppear(bool animated) {
    PyxBaseVC::viewDidAppear(animated);
    host::View* card = _loginView;
    std::weak_ptr<host::View> weakCard = card->shared_from_this();
    // Going back to the identity transform undoes the lift from _initUI. The card is captured
    // weakly, so the animation does not keep it alive if the window goes first.
    host::View::animateSpring(0.5, 0, 0.6, 0.8, 0, [weakCard] {
        if (auto alive = weakCard.lock())
            alive->setTransform(host::AffineTransform());
    });
}

void PyxLoginVC::viewWillDisappear(bool animated) {
    PyxBaseVC::viewWillDisappear(animated);
    hiddenNavBar(false);
}

PyxQuickLoginView* PyxLoginVC::quickView() {
    if (!_quickView)
        _quickView = fromNib<PyxQuickLoginView>("PyxQuickLoginView", {0, 0, 300, 270});
    return _quickView.get();
}

// The page is kept after the first success. After a failure the pointer stays null, so the next
// call tries the nib again and logs again.
PyxPhoneLoginView* PyxLoginVC::phoneView() {
    if (!_phoneView) {
        _phoneView = fromNib<PyxPhoneLoginView>("PyxPhoneLoginView", {0, 0, 300, 270});
        if (!_phoneView)
            return nullptr;
        _phoneView->loginBlock =
            weakly([](PyxLoginVC& vc, const std::string& number, const std::string& code) {
                vc.phoneLoginWithNumber(number, code);
            });
        _phoneView->protocolBlock = weakly([](PyxLoginVC& vc) { vc.goToProtocalVc(); });
    }
    return _phoneView.get();
}

PyxPwdLoginView* PyxLoginVC::pwdView() {
    if (!_pwdView) {
        _pwdView = fromNib<PyxPwdLoginView>("PyxPwdLoginView", {300, 0, 300, 270});
        if (!_pwdView)
            return nullptr;
        // Copies the card's pointer as it is now, so loadView must have run before this page is
        // first made; otherwise the page would hold null.
        _pwdView->loginView = _loginView;
        _pwdView->loginBlock =
            weakly([](PyxLoginVC& vc, const std::string& user, const std::string& password) {
                vc.pwdLoginWithName(user, password);
            });
    }
    return _pwdView.get();
}

PyxRandomLoginView* PyxLoginVC::randomView() {
    if (!_randomView) {
        _randomView = fromNib<PyxRandomLoginView>("PyxRandomLoginView", {600, 0, 300, 270});
        if (!_randomView)
            return nullptr;
        _randomView->loginBlock =
            weakly([](PyxLoginVC& vc, const std::string& user, const std::string& password) {
                vc.doRegisterWithName(user, password);
            });
        // Registration shares the agreement page with the phone login, so both open it through the
        // same method.
        _randomView->protocolBlock = weakly([](PyxLoginVC& vc) { vc.goToProtocalVc(); });
    }
    return _randomView.get();
}

PyxLoginRzView* PyxLoginVC::rzView() {
    if (!_rzView) {
        _rzView = fromNib<PyxLoginRzView>("PyxLoginRzView", {0, 0, 300, 310});
        if (!_rzView)
            return nullptr;
        // Once the form reports back, the card is hidden while the notice is fetched. The form
        // stays on the card, and the chooser is later added above it.
        _rzView->rzBlock = weakly([](PyxLoginVC& vc) {
            vc._loginView->setHidden(true);
            vc.ShowOrHideNotice();
        });
        _rzView->goToDetail = weakly([](PyxLoginVC& vc) { vc.goToDetailWebVc(); });
        _rzView->goToReceive =
            weakly([](PyxLoginVC& vc, const std::string& url) { vc.goToReceiveWebVcWithUrl(url); });
    }
    return _rzView.get();
}

PyxSubView* PyxLoginVC::subNameView() {
    if (!_subNameView) {
        // The empty rectangle is not applied, because the last argument tells fromNib to keep the
        // view's own frame.
        _subNameView = fromNib<PyxSubView>("PyxSubView", {}, true);
        if (!_subNameView)
            return nullptr;
        _subNameView->myVC = this;
        _subNameView->loginBlock = weakly([](PyxLoginVC& vc, const std::shared_ptr<PyxSubViewModel>& model) {
            vc.callBackLoginWithModel(model);
        });
    }
    return _subNameView.get();
}

PyxLoginWebView* PyxLoginVC::webView() {
    if (!_webView) {
        // LoginLayouts does not register this nib, so the class has to do it itself before the
        // load.
        PyxLoginWebView::registerLayout();
        _webView = fromNib<PyxLoginWebView>("PyxLoginWebView", {}, true);
    }
    return _webView.get();
}

// Taps, finished swipes and the box account all switch pages here, so the mark, the selected
// button and the pager stay in step. For the third button, at x 200 with tag 12, the mark goes to
// 230 and the pager to 600.
void PyxLoginVC::doTypeBtnClick(host::Button& button) {
    if (&button == _nowBtn)
        return;
    host::Rect mark = _indicator->frame();
    mark.x = button.frame().x + (button.frame().width - mark.width) / 2;
    _indicator->setFrame(mark);
    button.setSelected(true);
    // The old button is deselected before _nowBtn is overwritten, since that pointer is the sole
    // record of which one it was.
    if (_nowBtn)
        _nowBtn->setSelected(false);
    _nowBtn = &button;
    _scrollView->setContentOffset(
        {_scrollView->bounds().width * (button.tag() - 10), _scrollView->contentOffset().y}, false);
}

void PyxLoginVC::didEndDecelerating(host::ScrollView& view) {
    const double width = view.bounds().width;
    // Guards the division below for a pager that has no width yet.
    if (width <= 0)
        return;
    // An offset of 300 in a pager 300 wide gives page 1 and so tag 11. If the swipe ended on the
    // page it began from, doTypeBtnClick sees the current button and returns.
    const int page = static_cast<int>(std::floor(view.contentOffset().x / width));
    if (auto* button = dynamic_cast<host::Button*>(_btnsView->viewWithTag(page + 10)))
        doTypeBtnClick(*button);
}

void PyxLoginVC::quickLogin() {
    ShareVale& session = ShareVale::sharedInstance();
    pwdLoginWithName(session.userName().value_or(""), session.passWord().value_or(""));
}

// Common end of password and phone logins. The name and password come from the reply, not from
// what was typed, so a login by phone code can be repeated later with a password. _loginData is
// set before initGameView, whose delayed step reads it. The progress overlay stays up, because
// more steps follow.
void PyxLoginVC::loginSucceeded(const std::shared_ptr<LoginResult>& result) {
    ShareVale& session = ShareVale::sharedInstance();
    session.setUserName(result->userName.textOrNumber());
    session.setPassWord(result->urserPwd.textOrNumber());
    session.setSid(result->sid.textOrNumber());
    session.setIsRz(result->isck.textOrNumber());
    session.setLoginStyle(1);
    _loginData = result;
    initGameView();
}

// Common end of a failed password login, phone login or registration: the overlay goes, the card
// shows the message and the caller hears it too. The card itself stays, so the player can try
// again.
void PyxLoginVC::loginFailed(const std::string& message, const std::string& code) {
    ProgressOverlay::hideHUDForView(*_loginView, true);
    DovMessage::showMessage(message, _loginView);
    loginFailedMessage(message, code);
}

// Used by the password page, the stored account and a fresh registration alike. The overlay raised
// here is removed by loginFailed or, after a success, by one of the later steps.
void PyxLoginVC::pwdLoginWithName(const std::string& user, const std::string& password) {
    ProgressOverlay::showHUDAddedTo(*_loginView, true);
    PyxLoginAPI::LonginWithUsername(
        user, password,
        weakly([](PyxLoginVC& vc, std::shared_ptr<LoginResult> result) { vc.loginSucceeded(result); }),
        weakly([](PyxLoginVC& vc, const JsonValue& message, const JsonValue& code) {
            vc.loginFailed(textOf(message), textOf(code));
        }));
}

void PyxLoginVC::phoneLoginWithNumber(const std::string& number, const std::string& code) {
    ProgressOverlay::showHUDAddedTo(*_loginView, true);
    PyxLoginAPI::doPhoneYzmLoginWithNumber(
        number, code,
        weakly([](PyxLoginVC& vc, std::shared_ptr<LoginResult> result) { vc.loginSucceeded(result); }),
        weakly([](PyxLoginVC& vc, const JsonValue& message, const JsonValue& failure) {
            vc.loginFailed(textOf(message), textOf(failure));
        }));
}

// Registering does not log in by itself. The new name and password are kept in members, a picture
// of the window is saved, and loadImageFinished then logs in with the kept values.
void PyxLoginVC::doRegisterWithName(const std::string& user, const std::string& password) {
    ProgressOverlay::showHUDAddedTo(*_loginView, true);
    PyxLoginAPI::registerNewWithUsername(
        user, password, weakly([user, password](PyxLoginVC& vc, std::shared_ptr<RegisterResult>) {
            ProgressOverlay::hideHUDForView(*vc._loginView, true);
            vc.name = user;
            vc.pwd = password;
            // The picture is of the login window, which shows the new account; the top window
            // is the game's, whose picture would keep nothing of it.
            const std::shared_ptr<host::Window> keyWindow = vc._keyWindow.lock();
            host::Window* shown = keyWindow ? keyWindow.get() : DovWindowManager::topWindow();
            vc.loadImageFinished(shown ? vc.captureImageFromView(*shown) : nullptr);
        }),
        weakly([](PyxLoginVC& vc, const JsonValue& message) {
            // The registration call reports a message without a code, so a fixed one is supplied
            // to give the caller's failure callback both of its arguments.
            vc.loginFailed(textOf(message), kRegisterFailedCode);
        }));
}

// Draws the view and a black canvas separately, then blends the first over the second pixel by
// pixel. The canvas takes the key window's size, or the view's own when there is no key window. If
// the view cannot be drawn the result is null; if just the canvas fails, the unblended picture is
// returned.
std::shared_ptr<host::Image> PyxLoginVC::captureImageFromView(const host::View& shown) {
    host::ViewKit* kit = host::ViewKit::current();
    const double scale = kit ? kit->screenScale() : 1.0;
    const host::Window* key = kit ? kit->keyWindow() : nullptr;
    const host::Rect area = key ? key->bounds() : shown.bounds();
    // Opaque: the picture lies on black where the views leave it clear.
    host::View canvas(host::Rect(0, 0, area.width, area.height));
    canvas.setBackgroundColor(host::Color::black());
    auto picture = host::Image::fromView(shown, scale);
    auto backdrop = host::Image::fromView(canvas, scale);
    if (!picture || !backdrop)
        return picture;
    host::Pixels under = backdrop->pixels();
    const host::Pixels over = picture->pixels();
    // Both limits are checked because the two pictures can differ in size. Where the view's
    // picture does not reach, the canvas shows; what reaches beyond the canvas is cut off.
    for (int y = 0; y < under.height && y < over.height; ++y)
        for (int x = 0; x < under.width && x < over.width; ++x) {
            // Four bytes per pixel, row by row: in a picture 300 wide, the pixel at x 2, y 1
            // starts at byte (300 + 2) * 4 = 1208. The cast makes the multiplication run in
            // size_t, so a large picture cannot overflow an int.
            std::uint8_t* out = under.rgba.data() + (static_cast<std::size_t>(y) * under.width + x) * 4;
            const std::uint8_t* in = over.at(x, y);
            const unsigned alpha = in[3];
            // Weighs each colour by its alpha: a value of 200 with alpha 128 over black gives (200
            // * 128 + 0 * 127) / 255 = 100. Alpha 255 keeps the view's colour and alpha 0 keeps
            // the canvas.
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>((in[c] * alpha + out[c] * (255 - alpha)) / 255);
            out[3] = 255;
        }
    return host::Image::fromPixels(under, scale);
}

// Both outcomes end in a login, so a picture that could not be saved does not hold up the new
// account. An error logs in at once; a success first shows a message and waits a second so that it
// can be read.
void PyxLoginVC::loadImageFinished(const std::shared_ptr<host::Image>& image) {
    auto completion = weakly([](PyxLoginVC& vc, const std::string& error, const std::string&) {
        if (!error.empty()) {
            vc.pwdLoginWithName(vc.name, vc.pwd);
            return;
        }
        DovMessage::showMessage(std::string(kSaved), &vc.view());
        // Wrapped a second time because the window may close during the delay, and the outer
        // wrapper protects just the completion itself.
        host::MainQueue::main().after(
            kStepDelay, vc.weakly([](PyxLoginVC& again) { again.pwdLoginWithName(again.name, again.pwd); }));
    });
    if (!image) {
        // Queued instead of called directly, so that the login starts after this method has
        // returned. The made-up error text sends it down the same path as a failed save.
        host::MainQueue::main().async([completion] { completion(std::string("no picture"), std::string()); });
        return;
    }
    host::PhotoAlbum::saveImage(image->pixels(), ShareVale::sharedInstance().settings(), completion);
}

// Decides, one second after the login, between the real-name form and the notice. An rz of 1 in
// the reply demands the form, and the login then waits until the form's rzBlock calls
// ShowOrHideNotice.
void PyxLoginVC::initGameView() {
    host::MainQueue::main().after(kStepDelay, weakly([](PyxLoginVC& vc) {
                                      if (vc._loginData && vc._loginData->rz.intValue() == 1) {
                                          PyxLoginRzView* form = vc.rzView();
                                          if (!form) {
                                              // The demanded form cannot show: back to the pages.
                                              ProgressOverlay::hideHUDForView(*vc._loginView, true);
                                              return;
                                          }
                                          // The data goes in before the form is added, so the
                                          // close button is already hidden or shown when the form
                                          // appears.
                                          form->setLoginData(vc._loginData);
                                          // Above the progress overlay, which stays up under the form.
                                          vc._loginView->addSubview(form->shared_from_this());
                                          return;
                                      }
                                      vc.ShowOrHideNotice();
                                  }));
}

// Fetches the notice and shows it if it is due. Every outcome leads on to goToSuNameVC: at once
// when there is nothing to show or the call failed, otherwise when the notice is closed.
void PyxLoginVC::ShowOrHideNotice() {
    PyxLoginAPI::GetNoticeWithSuccess(
        weakly([](PyxLoginVC& vc, std::shared_ptr<GetNotice> notice) {
            vc._loginView->setHidden(true);
            ProgressOverlay::hideHUDForView(*vc._loginView, true);
            ShareVale& session = ShareVale::sharedInstance();
            // Absent and null content both mean there is no notice. An empty text still counts as
            // content.
            const bool hasContent =
                notice->content.isPresent() && notice->content.kind() != JsonValue::Kind::Null;
            // By value: the id 7 and the text "7" are the same notice.
            const bool due = notice->status.intValue() == 1 ||
                             notice->noticeId.textForm() != session.noticeId().textForm();
            if (!hasContent || !due) {
                vc._loginView->setHidden(true);
                vc.goToSuNameVC();
                return;
            }
            // Stored after the comparison above, which needs the previous id; storing it first
            // would make every notice look already seen.
            session.setNoticeId(notice->noticeId);
            auto page = std::dynamic_pointer_cast<PyxNoticeVC>(
                host::LayoutRegistry::shared().instantiateController("PyxUserShow", "PyxNoticeVC"));
            if (!page) {
                vc.goToSuNameVC();
                return;
            }
            page->setNoticeHiddenBlock(vc.weakly([](PyxLoginVC& again, PyxNoticeVC& shown) {
                // Leaving the parent can drop the last reference to the page while its own block
                // is still running, so a local one holds it until the end.
                auto keep = shown.shared_from_this();
                shown.view().removeFromSuperview();
                shown.removeFromParent();
                again.goToSuNameVC();
            }));
            page->view().setFrame(vc.view().bounds());
            vc.view().addSubview(page->view().shared_from_this());
            page->textView()->setText(textOf(notice->content));
            vc.addChild(page);
        }),
        weakly([](PyxLoginVC& vc, const JsonValue&, const JsonValue&) {
            ProgressOverlay::hideHUDForView(*vc._loginView, true);
            vc.goToSuNameVC();
        }));
}

// Loads the account list afresh on each visit, even though the chooser itself is kept.
void PyxLoginVC::goToSuNameVC() {
    // Without the chooser the card shows the login pages again.
    if (PyxSubView* chooser = subNameView()) {
        chooser->loadData();
        _loginView->addSubview(chooser->shared_from_this());
    }
    // Shown last, after the chooser is in place, so the login pages do not flash up underneath it.
    _loginView->setHidden(false);
}

// Finishes the login with the chosen account; a null model is ignored and the chooser stays. The
// card first drops by 600, from y 165 to 765 on a view 640 high, and the result is reported when
// that animation ends.
void PyxLoginVC::callBackLoginWithModel(const std::shared_ptr<PyxSubViewModel>& model) {
    if (!model)
        return;
    ShareVale::sharedInstance().setSubUserName(model->username);
    host::View* card = _loginView;
    std::weak_ptr<host::View> weakCard = card->shared_from_this();
    host::View::animateSpring(
        0.3, 0, 0.75, 0, host::kAnimationCurveEaseIn,
        [weakCard] {
            if (auto alive = weakCard.lock())
                alive->setTransform(host::AffineTransform::translation(0, kCardLift));
        },
        weakly([model](PyxLoginVC& vc, bool) {
            vc.loginSuccessLogintime(model->login_time.value_or(""), model->username.value_or(""),
                                     model->sign.value_or(""), vc._loginData);
        }));
}

// Reports the login, then starts what outlives the window, and closes the window last. Without
// login data the status is an empty string and the session's real-name value is cleared.
void PyxLoginVC::loginSuccessLogintime(const std::string& loginTime, const std::string& userName,
                                       const std::string& sign,
                                       const std::shared_ptr<LoginResult>& loginData) {
    const std::string status = loginData ? textOf(loginData->rzStatus) : std::string();
    ShareVale& session = ShareVale::sharedInstance();
    session.setIsRz(loginData ? loginData->rzStatus.textOrNumber() : std::nullopt);
    if (SuccessBlock)
        SuccessBlock(loginTime, userName, sign, status);
    if (!session.isHideSuspend)
        DovHelperBtn::show();
    // The floating button takes over the failure callback and the login data, because this
    // controller goes away with its window. Its timer starts even when the session keeps the
    // button hidden.
    DovHelperBtn& button = DovHelperBtn::shared();
    button.FailedBlock = FailedBlock;
    button.loginData = loginData;
    button.startTimer();
    goBackToPreviousWindow();
}

void PyxLoginVC::loginFailedMessage(const std::string& message, const std::string& code) {
    if (FailedBlock)
        FailedBlock(message, code);
}

void PyxLoginVC::goBackToPreviousWindow() {
    std::weak_ptr<host::Window> weakWindow = _keyWindow;
    host::View::animate(
        0.3,
        [weakWindow] {
            if (auto shown = weakWindow.lock())
                shown->setBackgroundColor(host::Color::clear());
        },
        weakly([](PyxLoginVC& vc, bool) {
            // Keeps the controller alive until the window that owns it is gone.
            auto keep = vc.shared_from_this();
            // This local pointer keeps the window valid after the view kit has let go of it, so
            // that its root controller can still be cleared. Clearing the root releases the
            // navigation controller and, through it, this controller.
            std::shared_ptr<host::Window> window = vc._keyWindow.lock();
            vc._keyWindow.reset();
            if (window) {
                window->setHidden(true);
                if (host::ViewKit* kit = window->kit())
                    kit->removeWindow(window.get());
                window->setRootViewController(nullptr);
            }
            // Looked up after the removal, so the log names the window now on top and not the
            // login window.
            host::Window* top = DovWindowManager::topWindow();
            host::SystemLog::write(
                (std::string("SDK登录后的游戏显示window = ") + (top ? top->className() : "(null)")).c_str());
            std::string list;
            if (host::ViewKit* kit = host::ViewKit::current())
                for (const auto& each : kit->windows())
                    list += std::string(list.empty() ? "" : ", ") + each->className();
            host::SystemLog::write(("登录完成的windows = (" + list + ")").c_str());
        }));
}

// The agreement is pushed as a page of its own, made anew each time. Without a page or a
// navigation controller the tap has no effect.
void PyxLoginVC::goToProtocalVc() {
    PyxSuWebVC::registerLayout();
    auto page = std::dynamic_pointer_cast<PyxSuWebVC>(
        host::LayoutRegistry::shared().instantiateController("PyxSuTabBarVC", "PyxSuWebVC"));
    auto* nav = dynamic_cast<PyxNavigationController*>(navigationController());
    if (!page || !nav)
        return;
    page->name = kAgreementTitle;
    page->url = AccountServer::baseURL() + kAgreementPath;
    page->isShowSuperVc = true;
    nav->pushViewController(page, true);
}

void PyxLoginVC::goToDetailWebVc() {
    openWebPanel(kDetailTitle, AccountServer::baseURL() + kDetailPath, false);
}

void PyxLoginVC::goToReceiveWebVcWithUrl(const std::string& url) {
    openWebPanel(kReceiveTitle, url, true);
}

// Details and reward share one kept web view, so title, address and the extra option are all set
// again on each opening; otherwise values from the last use would remain. It is added to the
// real-name form and lies above its fields.
void PyxLoginVC::openWebPanel(const std::string& title, const std::string& url, bool more) {
    PyxLoginWebView* page = webView();
    PyxLoginRzView* form = rzView();
    if (!page || !form)
        return;
    page->setName(title);
    page->setUrl(url);
    page->setIsShowMore(more);
    form->addSubview(page->shared_from_this());
}

} // namespace sdk
