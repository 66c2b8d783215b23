/*
 * Plays a scripted list of inputs into a running application. beforeTick first moves on a finger
 * that is already down, then delivers each entry whose frame has come. It shares one cursor with
 * atEnd, so an entry is handled once and the list must be sorted by frame. The finger's state is
 * kept between calls, so beforeTick has to run once before each tick, and atEnd after the last.
 */
#include "app/InputInjector.h"

#include "game/Vostel.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventKeyboard.h"
#include "host/app/Application.h"
#include "host/app/LifecycleCall.h"
#include "host/device/PhotoPicker.h"
#include "host/text/TextInput.h"
#include "host/device/SystemLog.h"
#include "host/surface/Surface.h"
#include "host/ui/ViewKit.h"

#include <cstdint>
#include <fstream>
#include <utility>

namespace {

// The finger id of every injected tap, apart from the mouse's.
constexpr std::intptr_t kInjectedTouchId = 1001;

// Sends press and release in one call, so no frame passes between them; without a dispatcher
// nothing is sent.
void pressKey(gx::EventKeyboard::KeyCode code) {
    gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
    if (dispatcher == nullptr)
        return;
    gx::EventKeyboard pressed(code, true);
    dispatcher->dispatchEvent(&pressed);
    gx::EventKeyboard released(code, false);
    dispatcher->dispatchEvent(&released);
}

// A failure is only logged and the run goes on; the preset text is the reason when no surface
// exists.
void writeShot(host::Application& application, const std::string& path) {
    std::string error = "no surface";
    host::Surface* surface = application.surface();
    if (surface == nullptr || !surface->writePng(path, &error))
        host::SystemLog::write(("cannot write the shot " + path + ": " + error).c_str());
}

} // namespace

InputInjector::InputInjector(std::vector<InjectedInput> inputs) : _inputs(std::move(inputs)) {}

// Ends the touch where it was last reported; clearing the counters drops the rest of a drag that
// is cut short.
void InputInjector::lift(host::Application& application) {
    application.touchInput().inject(host::TouchPhase::Ended, kInjectedTouchId, _down.x, _down.y);
    _fingerDown = false;
    _dragSteps = 0;
    _holdFrames = 0;
}

// Needs _dragSteps above 0, since it divides by it. From x 0 to 80 in 8 steps each move adds 10
// (80/8, then 70/7), and the last covers all that remains.
void InputInjector::moveDrag(host::Application& application) {
    // The remaining way split evenly over the remaining moves.
    _down.x += (_down.toX - _down.x) / static_cast<float>(_dragSteps);
    _down.y += (_down.toY - _down.y) / static_cast<float>(_dragSteps);
    --_dragSteps;
    application.touchInput().inject(host::TouchPhase::Moved, kInjectedTouchId, _down.x, _down.y);
}

void InputInjector::beforeTick(host::Application& application) {
    const std::uint64_t tick = application.ticks();
    // One stage per tick: a drag at frame 5 with 2 steps and a hold of 1 goes down before tick 5,
    // moves before 6 and 7, rests at 8 and lifts before 9.
    if (_fingerDown && _down.frame < tick) {
        if (_dragSteps > 0)
            moveDrag(application);
        else if (_holdFrames > 0)
            --_holdFrames;
        else
            lift(application);
    }
    for (; _next < _inputs.size() && _inputs[_next].frame <= tick; ++_next) {
        const InjectedInput& input = _inputs[_next];
        switch (input.kind) {
        case InjectedInput::Kind::Tap:
        case InjectedInput::Kind::Drag:
            if (_fingerDown) // a new touch while one is down: the old one lifts at once
                lift(application);
            application.touchInput().inject(host::TouchPhase::Began, kInjectedTouchId, input.x, input.y);
            _down = input;
            // The tick of delivery, which may be later than the frame asked for.
            _down.frame = tick;
            _fingerDown = true;
            // A tap gets no moves and no hold, so the next tick lifts it; a drag with steps of 0
            // or less takes the default.
            _dragSteps = input.kind != InjectedInput::Kind::Drag ? 0
                         : input.steps > 0                       ? input.steps
                                                                 : kDragFrames;
            _holdFrames = input.kind == InjectedInput::Kind::Drag ? input.hold : 0;
            break;
        case InjectedInput::Kind::BackKey:
            pressKey(gx::EventKeyboard::KeyCode::KEY_BACK);
            break;
        case InjectedInput::Kind::MenuKey:
            pressKey(gx::EventKeyboard::KeyCode::KEY_MENU);
            break;
        // The keyboard's keys take the same path as a window's typed keys.
        case InjectedInput::Kind::BackspaceKey:
            application.textInput().deleteBackward();
            break;
        case InjectedInput::Kind::ReturnKey:
            application.textInput().insertText("\n");
            break;
        // The direction pad takes the path of a window's arrow keys.
        case InjectedInput::Kind::LeftKey:
            application.pressDirectionKey(host::SurfaceKey::Left);
            break;
        case InjectedInput::Kind::RightKey:
            application.pressDirectionKey(host::SurfaceKey::Right);
            break;
        case InjectedInput::Kind::UpKey:
            application.pressDirectionKey(host::SurfaceKey::Up);
            break;
        case InjectedInput::Kind::DownKey:
            application.pressDirectionKey(host::SurfaceKey::Down);
            break;
        case InjectedInput::Kind::Text:
            // Dropped by the host when no text field has the keyboard.
            application.textInput().insertText(input.text);
            break;
        case InjectedInput::Kind::Restart:
            Vostel::getInstance()->purgeGame();
            break;
        case InjectedInput::Kind::MemoryWarning:
            application.simulate(host::LifecycleCall::MemoryWarning);
            // main compares this count before and after beforeTick to know when a "memwarn" line
            // is due.
            ++_memoryWarnings;
            break;
        case InjectedInput::Kind::DumpViews: {
            std::ofstream out(input.text, std::ios::trunc);
            out << application.viewKit().dump();
            if (!out)
                host::SystemLog::write(("cannot write the view dump to " + input.text).c_str());
            break;
        }
        case InjectedInput::Kind::Pick:
            // Nothing when no picker is shown.
            host::PhotoPicker::shared().choose(input.text, true);
            break;
        case InjectedInput::Kind::PickCancel:
            host::PhotoPicker::shared().cancel();
            break;
        case InjectedInput::Kind::Shot:
            // Runs before the tick, so a shot at frame 10 shows what tick 9 drew.
            writeShot(application, input.text);
            break;
        }
    }
}

// A run of 10 frames stops with ticks() at 10, so a shot at frame 10 is written here and one at 11
// is not. Due entries of other kinds are passed over undelivered.
void InputInjector::atEnd(host::Application& application) {
    for (; _next < _inputs.size() && _inputs[_next].frame <= application.ticks(); ++_next)
        if (_inputs[_next].kind == InjectedInput::Kind::Shot)
            writeShot(application, _inputs[_next].text);
}
