#include "app/InputInjector.h"

#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventKeyboard.h"
#include "host/app/Application.h"

#include <cstdint>
#include <utility>

namespace {

// The finger id of every injected tap, apart from the mouse's.
constexpr std::intptr_t kInjectedTouchId = 1001;

void pressKey(gx::EventKeyboard::KeyCode code) {
    gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
    if (dispatcher == nullptr)
        return;
    gx::EventKeyboard pressed(code, true);
    dispatcher->dispatchEvent(&pressed);
    gx::EventKeyboard released(code, false);
    dispatcher->dispatchEvent(&released);
}

} // namespace

InputInjector::InputInjector(std::vector<InjectedInput> inputs) : _inputs(std::move(inputs)) {}

void InputInjector::lift(host::Application& application) {
    application.touchInput().inject(host::TouchPhase::Ended, kInjectedTouchId, _down.x, _down.y);
    _fingerDown = false;
}

void InputInjector::beforeTick(host::Application& application) {
    const std::uint64_t tick = application.ticks();
    if (_fingerDown && _down.frame < tick)
        lift(application);
    for (; _next < _inputs.size() && _inputs[_next].frame <= tick; ++_next) {
        const InjectedInput& input = _inputs[_next];
        switch (input.kind) {
        case InjectedInput::Kind::Tap:
            if (_fingerDown) // two taps on one frame: the first lifts at once
                lift(application);
            application.touchInput().inject(host::TouchPhase::Began, kInjectedTouchId, input.x, input.y);
            _down = input;
            _down.frame = tick;
            _fingerDown = true;
            break;
        case InjectedInput::Kind::BackKey:
            pressKey(gx::EventKeyboard::KeyCode::KEY_BACK);
            break;
        case InjectedInput::Kind::MenuKey:
            pressKey(gx::EventKeyboard::KeyCode::KEY_MENU);
            break;
        }
    }
}
