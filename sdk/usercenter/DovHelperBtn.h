#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/Button.h"

namespace host {
class TimerSource;
}

namespace sdk {

class LoginResult;

// The one floating button of the SDK over the game: it rests half hidden at an edge, is
// dragged anywhere, snaps to the nearest edge when dropped and opens the user centre when
// tapped. It also runs the online-time heartbeat, which reports every 120 seconds and
// covers the game with the play-time notice when the server reports the limit.
class DovHelperBtn : public host::Button {
public:
    // Snap directions.
    enum Direction { Left = 0, Top = 1, Right = 2, Bottom = 3, None = 4 };

    static constexpr double kRestingAlpha = 0.5;
    // Not 0.5: that value marks the resting look.
    static constexpr double kFreeAlpha = 0.51;
    static constexpr double kEdge = 60.0;
    static constexpr double kDragThreshold = 30.0;
    static constexpr double kGlideSpeed = 600.0;
    static constexpr double kSnapDuration = 0.1;
    static constexpr double kHeartbeatInterval = 120.0;

    DovHelperBtn();

    // The one button, made on the first call (in the top window, whose size it keeps).
    static DovHelperBtn& shared();
    static void show();
    static void hide();
    // Takes the button out of its window and forgets it, heartbeat included (a test's end:
    // the next call makes a new one).
    static void destroyShared();

    // Logs "开启定时器" and starts the heartbeat, replacing one that runs.
    void startTimer();
    void requestTimer();

    // The login window's failure callback (message, code); the user-centre logout calls it.
    std::function<void(const std::string&, const std::string&)> FailedBlock;
    std::shared_ptr<LoginResult> loginData;
    // The running heartbeat, or null; a stopped one stays until a logout or restart.
    std::shared_ptr<host::TimerSource> timer;

    void touchesMoved(const std::vector<host::Touch>& touches) override;
    // Touch-up-inside: a tap opens the user centre, a drag snaps to an edge.
    void endDo();
    int checkingDirection() const;
    void startAnimation(int direction);
    void starMoveToCenter(host::Point target);
    void recordScreenStatus();
    void moveWhenTouchToChangesStatus();
    void setStatus(int status);
    void doShowHelperVC();

    int status() const { return _status; }
    int btnAnimations() const { return _btnAnimations; }
    int screenFlag() const { return _screenFlag; }
    bool isMoving() const { return _isMoving; }
    double keyWindowWidth() const { return _keyWindowWidth; }
    double keyWindowHeight() const { return _keyWindowHeight; }

    const char* className() const override { return "DovHelperBtn"; }

private:
    void initialize();
    void showLook(const char* image, host::EdgeInsets insets, double alpha);

    double _keyWindowWidth = 0.0;
    double _keyWindowHeight = 0.0;
    int _status = 0;
    int _btnAnimations = None;
    int _screenFlag = 0;
    bool _isMoving = false;
    int _touchCount = 0;
};

} // namespace sdk
