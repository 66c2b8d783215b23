/*
 * Keeps one floating button over the game and turns its touches into a tap or a drag. touchesMoved
 * decides when a drag begins and moves the button; endDo then opens the user centre if nothing
 * moved, or else picks an edge and snaps to it. _status is 1 for a button standing clear of the
 * edges and 0 for one resting at an edge. The heartbeat timer lives on the same object, so a
 * logout or destroyShared stops it.
 */
#include "sdk/usercenter/DovHelperBtn.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "sdk/core/LoginResult.h"
#include "sdk/core/PyxLoginAPI.h"
#include "sdk/ui/DovWindowManager.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/PyxGameOverView.h"
#include "sdk/usercenter/PyxSuTabBarVC.h"

#include "host/app/MainQueue.h"
#include "host/device/Screen.h"
#include "host/device/SystemLog.h"
#include "host/ui/ImageView.h"
#include "host/ui/ViewController.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

namespace sdk {

namespace {

constexpr const char* kRightImage = "pyx_suIcon_right.png";
constexpr const char* kLeftImage = "pyx_suIcon_left.png";
constexpr const char* kCenterImage = "pyx_suIcon_center.png";
constexpr host::EdgeInsets kRightInsets{0, 0, 0, 30};
constexpr host::EdgeInsets kLeftInsets{0, 30, 0, 0};
constexpr host::EdgeInsets kNoInsets{0, 0, 0, 0};

std::mutex sharedMutex;
std::shared_ptr<DovHelperBtn> sharedButton;

// A landscape screen beside a home indicator: system 11 or later and a bottom safe-area
// inset of the key window.
bool hasHomeIndicator() {
    // atoi stops at the first non-digit, so "11.4" gives 11. Orientation is the caller's to test,
    // which startAnimation does through _screenFlag.
    if (std::atoi(host::Screen::main().systemVersion().c_str()) < 11)
        return false;
    host::ViewKit* kit = host::ViewKit::current();
    host::Window* key = kit ? kit->keyWindow() : nullptr;
    return key && key->safeAreaBottomInset() > 0;
}

} // namespace

DovHelperBtn::DovHelperBtn() = default;

DovHelperBtn& DovHelperBtn::shared() {
    std::lock_guard<std::mutex> lock(sharedMutex);
    if (!sharedButton) {
        // initialize is apart from the constructor because shared_from_this needs a shared_ptr
        // that already owns the button. It runs under the lock, so calling shared() from it would
        // deadlock.
        sharedButton = std::make_shared<DovHelperBtn>();
        sharedButton->initialize();
    }
    return *sharedButton;
}

void DovHelperBtn::show() {
    shared().setHidden(false);
}

void DovHelperBtn::hide() {
    shared().setHidden(true);
}

void DovHelperBtn::destroyShared() {
    std::shared_ptr<DovHelperBtn> button;
    {
        std::lock_guard<std::mutex> lock(sharedMutex);
        // Only the swap needs the lock; the removal runs after its release, so code it triggers
        // may call shared().
        button.swap(sharedButton);
    }
    if (!button)
        return;
    if (button->timer)
        button->timer->cancel();
    button->removeFromSuperview();
}

void DovHelperBtn::initialize() {
    host::Window* window = DovWindowManager::topWindow();
    if (window) {
        _keyWindowWidth = window->bounds().width;
        _keyWindowHeight = window->bounds().height;
    }
    // In a window 375 wide the button spans 345 to 405, its centre exactly on the right edge.
    setFrame(host::Rect(_keyWindowWidth - 30, 30, 60, 90));
    setAccessibilityIdentifier("DovHelperBtn");
    showLook(kRightImage, kRightInsets, kRestingAlpha);
    imageView().setContentMode(host::ContentMode::ScaleAspectFit);
    if (window)
        window->addSubview(shared_from_this());
    // With status 1 the button would glide 60 points inwards from that edge.
    setStatus(0);
    std::weak_ptr<host::View> weak = shared_from_this();
    addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto button = std::static_pointer_cast<DovHelperBtn>(weak.lock()))
            button->endDo();
    });
    recordScreenStatus();
}

void DovHelperBtn::showLook(const char* image, host::EdgeInsets insets, double alpha) {
    setImage(ImagePyxColor::sdkImageNamed(image));
    setImageEdgeInsets(insets);
    setAlpha(alpha);
}

void DovHelperBtn::setStatus(int status) {
    _status = status;
    moveWhenTouchToChangesStatus();
}

void DovHelperBtn::recordScreenStatus() {
    _screenFlag = _keyWindowHeight > _keyWindowWidth ? 1 : 0;
    moveWhenTouchToChangesStatus();
}

void DovHelperBtn::moveWhenTouchToChangesStatus() {
    if (_status != 1)
        return;
    // Exact comparison works because startAnimation sets edge centres to exactly 0 or the stored
    // width or height.
    if (center().x == 0)
        starMoveToCenter({kEdge, center().y});
    if (center().x == _keyWindowWidth)
        starMoveToCenter({_keyWindowWidth - kEdge, center().y});
    if (center().y == _keyWindowHeight)
        starMoveToCenter({center().x, _keyWindowHeight - kEdge});
    if (center().y == 0)
        starMoveToCenter({center().x, kEdge});
}

void DovHelperBtn::starMoveToCenter(host::Point target) {
    const host::Point from = center();
    // Speed is constant: 300 points at 600 a second take 0.5 seconds.
    const float distance = float(std::hypot(target.x - from.x, target.y - from.y));
    host::View::animate(double(distance) / kGlideSpeed, [this, target] { setCenter(target); });
}

void DovHelperBtn::touchesMoved(const std::vector<host::Touch>& touches) {
    if (touches.empty())
        return;
    const host::Point p =
        superview() ? superview()->convertFrom(touches.front().location, nullptr) : touches.front().location;
    // 0 means no move yet, 1 one move seen, 2 dragging. The first move only arms the count, and
    // later ones are ignored until the finger is at least 30 points from the button's centre, so a
    // slight slip near it still ends as a tap.
    if (_touchCount == 0) {
        _touchCount = 1;
        return;
    }
    if (_touchCount == 1) {
        if (std::hypot(p.x - center().x, p.y - center().y) < kDragThreshold)
            return;
        _touchCount = 2;
    }
    // Every finger the button gets began on it.
    if (alpha() == kRestingAlpha)
        showLook(kCenterImage, kNoInsets, kFreeAlpha);
    _isMoving = true;
    _btnAnimations = None;
    starMoveToCenter(p);
}

void DovHelperBtn::endDo() {
    // Left at 2, the count would let the next touch drag without the threshold.
    _touchCount = 0;
    recordScreenStatus();
    if (!_isMoving) {
        doShowHelperVC();
        return;
    }
    _isMoving = false;
    _btnAnimations = checkingDirection();
    startAnimation(_btnAnimations);
}

// Picks the nearest edge within 60 points of the centre; at a corner, top or bottom wins only if
// strictly nearer than the side. In a 375 by 667 window (350, 20) gives Top, as 20 is less than
// 25, while (350, 300) gives Right and (200, 300) None.
int DovHelperBtn::checkingDirection() const {
    const host::Point c = center();
    const double dR = _keyWindowWidth - c.x;
    const double dB = _keyWindowHeight - c.y;
    if (dR <= kEdge) {
        if (dB < dR)
            return Bottom;
        if (c.y < dR)
            return Top;
        return Right;
    }
    if (c.x <= kEdge) {
        if (c.y < c.x)
            return Top;
        if (c.x > dB)
            return Bottom;
        return Left;
    }
    if (dB < kEdge)
        return Bottom;
    if (c.y < kEdge)
        return Top;
    return None;
}

void DovHelperBtn::startAnimation(int direction) {
    if (direction == None) {
        setStatus(1);
        return;
    }
    // Status 1 would let the next recordScreenStatus pull the button off its edge. The branches
    // that stop 60 points short set it again.
    setStatus(0);
    host::View::animate(kSnapDuration, [this, direction] {
        const host::Point c = center();
        switch (direction) {
        case Left:
            if (hasHomeIndicator() && _screenFlag == 0) {
                setCenter({kEdge, c.y});
                setStatus(1);
            } else {
                setCenter({0, c.y});
                showLook(kLeftImage, kLeftInsets, kRestingAlpha);
            }
            break;
        case Top:
            // In a tall window the centre stops at 60, so the 90 high button starts 15 points
            // below the top; otherwise half of it goes out of sight.
            if (_screenFlag == 1) {
                setCenter({c.x, kEdge});
                _btnAnimations = None;
                setStatus(1);
            } else {
                setCenter({c.x, 0});
            }
            break;
        case Right:
            setCenter({_keyWindowWidth, c.y});
            showLook(kRightImage, kRightInsets, kRestingAlpha);
            break;
        default:
            setCenter({c.x, _keyWindowHeight});
            break;
        }
    });
}

void DovHelperBtn::doShowHelperVC() {
    setHidden(true);
    auto centre = std::make_shared<PyxSuTabBarVC>();
    centre->setModalPresentationStyle(host::ModalPresentationStyle::FullScreen);
    std::weak_ptr<host::View> weak = shared_from_this();
    centre->logoutBlock = [weak] {
        auto button = std::static_pointer_cast<DovHelperBtn>(weak.lock());
        if (!button)
            return;
        if (button->FailedBlock)
            button->FailedBlock("注销", "-9");
        // Dropping the pointer too leaves timer null after a logout.
        if (button->timer) {
            button->timer->cancel();
            button->timer.reset();
        }
    };
    host::Window* window = DovWindowManager::topWindow();
    host::ViewController* root = window ? window->rootViewController() : nullptr;
    if (!root) {
        host::SystemLog::write("user centre: no root view controller to present from");
        return;
    }
    root->present(centre, true);
}

void DovHelperBtn::startTimer() {
    host::SystemLog::write("开启定时器");
    requestTimer();
}

void DovHelperBtn::requestTimer() {
    if (timer) {
        timer->cancel();
        timer.reset();
    }
    host::MainQueue& queue = host::MainQueue::main();
    std::shared_ptr<host::TimerSource> source = queue.makeTimerSource(true);
    timer = source;
    auto ticks = std::make_shared<int>(0);
    // The handler belongs to the source, so a strong pointer here would keep the source alive for
    // good.
    std::weak_ptr<host::TimerSource> weakSource = source;
    std::weak_ptr<host::View> weakButton = shared_from_this();
    source->setTimer(queue.now(), kHeartbeatInterval, 0.0);
    source->setHandler([weakSource, weakButton, ticks] {
        host::MainQueue::main().async([weakSource, weakButton, ticks] {
            auto source = weakSource.lock();
            // A block already queued can still run after a cancel, so source and button are
            // checked here.
            if (!source || source->isCancelled() || !weakButton.lock())
                return;
            // The first tick comes at once and is only counted: ticks at 0, 120 and 240 seconds
            // give reports at 120 and 240.
            if (*ticks >= 1) {
                PyxLoginAPI::doUploadUserOlineTimeBlock([weakSource](const JsonValue&) {
                    // The heartbeat stops before the window is looked up, so it ends even with
                    // none to cover.
                    if (auto stopped = weakSource.lock())
                        stopped->cancel();
                    host::Window* window = DovWindowManager::topWindow();
                    if (!window)
                        return;
                    const host::Screen& screen = host::Screen::main();
                    window->addSubview(std::make_shared<PyxGameOverView>(
                        host::Rect(0, 0, screen.boundsWidth(), screen.boundsHeight())));
                });
            }
            ++*ticks;
        });
    });
    source->resume();
}

} // namespace sdk
