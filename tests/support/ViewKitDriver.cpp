/*
 * Sets up one test's own view kit with its text and touch inputs, then finds views, plays gestures
 * and takes pictures on it. The current kit, the main queue and the main screen are shared by the
 * whole process, so the constructors take them over and the destructor gives them back. Searches
 * walk the window trees and return plain pointers into them. Gestures start as points, become
 * pixels and enter through the touch input, which decides who receives them.
 */
#include "support/ViewKitDriver.h"

#include "host/device/Screen.h"
#include "host/ui/Color.h"
#include "host/ui/View.h"
#include "host/ui/Window.h"

namespace testsupport {
namespace {

// Depth first, parent before children: a matching parent hides its matching descendants, and an
// earlier subview's branch wins over a later one's.
host::View* findIn(host::View& view, const std::function<bool(host::View&)>& match) {
    if (match(view))
        return &view;
    for (const auto& sub : view.subviews())
        if (host::View* found = findIn(*sub, match))
            return found;
    return nullptr;
}

host::View* findAny(const host::ViewKit& kit, const std::function<bool(host::View&)>& match) {
    auto windows = kit.windows();
    // The last window in the kit's list is searched first, so when two windows hold the same tag,
    // the later window's view is returned.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (host::View* found = findIn(**it, match))
            return found;
    return nullptr;
}

} // namespace

ViewKitDriver::ViewKitDriver(host::Size screen, double scale, host::TouchSink* gameSink)
    : _previousKit(host::ViewKit::current()) {
    _kit.setScreen(screen, scale);
    _kit.setTextInput(&_text);
    host::ViewKit::setCurrent(&_kit);
    _touch.setFrontReceiver(&_kit);
    _touch.setSink(gameSink);
    host::MainQueue::main().useVirtualClock(0.0);
}

ViewKitDriver::ViewKitDriver(const DeviceProfile& profile, host::TouchSink* gameSink)
    : ViewKitDriver(profile.screen, profile.scale, gameSink) {
    host::Screen& screen = host::Screen::main();
    screen.setBounds(profile.screen.width, profile.screen.height);
    screen.setScale(profile.scale);
    screen.setBottomSafeAreaInset(profile.bottomInset);
    screen.setSystemVersion(profile.systemVersion);
    // Makes the destructor reset the main screen; a driver built from a bare size never touches
    // it.
    _profiled = true;
}

ViewKitDriver::~ViewKitDriver() {
    if (_profiled)
        host::Screen::main().reset();
    // Work left on the shared queue must not outlive what it points at, and the next test
    // gets the monotonic clock back.
    host::MainQueue::main().clear();
    host::MainQueue::main().setTimeSource(nullptr);
    // Runs before the members are destroyed, so the current kit never points at a dead _kit.
    host::ViewKit::setCurrent(_previousKit);
}

host::View* ViewKitDriver::findByIdentifier(const std::string& identifier) const {
    return findAny(_kit, [&](host::View& v) { return v.accessibilityIdentifier() == identifier; });
}

host::View* ViewKitDriver::findByTag(int tag) const {
    return findAny(_kit, [&](host::View& v) { return v.tag() == tag; });
}

host::View* ViewKitDriver::findByText(const std::string& text) const {
    return findAny(_kit, [&](host::View& v) { return v.displayedText() == text; });
}

void ViewKitDriver::touch(host::TouchPhase phase, host::Point point, std::intptr_t finger) {
    // Points become pixels here: at scale 2 the point (100, 50) is injected as (200, 100).
    double s = _kit.screenScale();
    _touch.inject(phase, finger, static_cast<float>(point.x * s), static_cast<float>(point.y * s));
}

void ViewKitDriver::tapAt(host::Point point, std::intptr_t finger) {
    touch(host::TouchPhase::Began, point, finger);
    touch(host::TouchPhase::Ended, point, finger);
}

void ViewKitDriver::tap(const host::View& view, std::intptr_t finger) {
    // Only the centre point is passed on, not the view, so the tap goes to whatever the routing
    // finds there.
    host::Rect b = view.bounds();
    tapAt(view.convertTo({b.midX(), b.midY()}, nullptr), finger);
}

void ViewKitDriver::drag(const std::vector<host::Point>& path, std::intptr_t finger) {
    if (path.empty())
        return;
    touch(host::TouchPhase::Began, path.front(), finger);
    // Three points give Began at the first, Moved at the second and third, then Ended at the third
    // again; a single point amounts to a tap.
    for (std::size_t i = 1; i < path.size(); ++i)
        touch(host::TouchPhase::Moved, path[i], finger);
    touch(host::TouchPhase::Ended, path.back(), finger);
}

bool ViewKitDriver::runUntil(const std::function<bool()>& condition, double limit, double step) {
    // The condition is tested before each step, so one that already holds costs no time. The step
    // must be above zero, or the wait never grows.
    for (double waited = 0; waited <= limit; waited += step) {
        if (condition())
            return true;
        advance(step);
    }
    // Looks once more, since the last advance came after the last test in the loop.
    return condition();
}

host::Pixels ViewKitDriver::render(const host::Color* backdrop) {
    // Brings the kit up to the queue's virtual time before the picture is taken.
    _kit.update(queue().now());
    host::Pixels picture = _kit.snapshot();
    if (!backdrop)
        return picture;
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        // Blends straight alpha over the backdrop, whose parts run from 0 to 1: a value of 200
        // with alpha 128 over white gives 100.4 + 127.0, stored as 227.
        double a = picture.rgba[i + 3] / 255.0;
        const double under[3] = {backdrop->r, backdrop->g, backdrop->b};
        for (int c = 0; c < 3; ++c)
            picture.rgba[i + c] =
                static_cast<std::uint8_t>(picture.rgba[i + c] * a + under[c] * 255.0 * (1.0 - a) + 0.5);
        picture.rgba[i + 3] = 255;
    }
    return picture;
}

} // namespace testsupport
