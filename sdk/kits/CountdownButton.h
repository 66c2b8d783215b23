#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/Button.h"

namespace host {
class RunLoopTimer;
}

namespace sdk {

// A button that counts whole seconds down on the main queue's clock: each second it takes
// its title from the changing callback (given the seconds left), and at 0 from the finished
// callback, and is enabled again. The count goes on when the view holding it closes.
class CountdownButton : public host::Button {
public:
    using TitleCallback = std::function<std::string(CountdownButton& button, int secondsLeft)>;

    using host::Button::Button;
    ~CountdownButton() override;

    void countDownChanging(TitleCallback callback) { _changing = std::move(callback); }
    void countDownFinished(TitleCallback callback) { _finished = std::move(callback); }
    // Starts (or restarts) the count from `seconds`.
    void startCountDownWithSecond(int seconds);
    void stopCountDown();
    bool isCounting() const { return _timer != nullptr; }
    int secondsLeft() const { return _left; }
    const char* className() const override { return "CountdownButton"; }

private:
    void tick();

    TitleCallback _changing;
    TitleCallback _finished;
    std::shared_ptr<host::RunLoopTimer> _timer;
    int _left = 0;
};

} // namespace sdk
