#include "sdk/kits/CountdownButton.h"

#include "host/app/MainQueue.h"

namespace sdk {

CountdownButton::~CountdownButton() {
    if (_timer)
        _timer->invalidate();
}

void CountdownButton::startCountDownWithSecond(int seconds) {
    stopCountDown();
    _left = seconds;
    // The timer holds the button while it counts, so closing its view does not stop it.
    std::shared_ptr<CountdownButton> self = std::static_pointer_cast<CountdownButton>(shared_from_this());
    _timer = host::MainQueue::main().scheduleTimer(1.0, true, [self](host::RunLoopTimer&) { self->tick(); });
}

void CountdownButton::stopCountDown() {
    if (_timer) {
        _timer->invalidate();
        _timer = nullptr;
    }
}

void CountdownButton::tick() {
    --_left;
    if (_left > 0) {
        if (_changing)
            setTitle(_changing(*this, _left));
        return;
    }
    _left = 0;
    stopCountDown();
    setEnabled(true);
    if (_finished)
        setTitle(_finished(*this, 0));
}

} // namespace sdk
