#pragma once

// Drives the view kit as a player would: finds views by identifier, tag or text, taps and
// drags through the touch input (so routing is what is tested), moves the main queue's
// virtual clock, dumps the window tree and renders the kit's picture for golden compares.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/app/MainQueue.h"
#include "host/app/NotificationCenter.h"
#include "host/input/TouchInput.h"
#include "host/surface/Pixels.h"
#include "host/text/TextInput.h"
#include "host/ui/Geometry.h"
#include "host/ui/ViewKit.h"

namespace host {
class View;
struct Color;
} // namespace host

namespace testsupport {

// The device values a screen's layout reads: the main screen's size in points and scale, the
// key window's bottom safe-area inset and the system version.
struct DeviceProfile {
    host::Size screen{960, 640};
    double scale = 1.0;
    double bottomInset = 0.0;
    std::string systemVersion = "12.0";

    // A 375 x 667 portrait phone without a home indicator.
    static DeviceProfile portraitPhone() { return {{375, 667}, 2.0, 0.0, "12.0"}; }
    // An 812 x 375 landscape phone with a home indicator (inset 21).
    static DeviceProfile landscapePhoneWithHomeIndicator() { return {{812, 375}, 3.0, 21.0, "12.0"}; }
};

// A kit of its own on the screen size and scale given (or a device profile, which the main
// screen takes until the driver ends), current while the driver lives,
// whose fingers come through a touch input that hands the rest to `gameSink`. The main
// queue runs on a virtual clock from 0; at the end its work is dropped and the monotonic
// clock comes back.
class ViewKitDriver {
public:
    explicit ViewKitDriver(host::Size screen = {960, 640}, double scale = 1.0,
                           host::TouchSink* gameSink = nullptr);
    explicit ViewKitDriver(const DeviceProfile& profile, host::TouchSink* gameSink = nullptr);
    ~ViewKitDriver();

    host::ViewKit& kit() { return _kit; }
    host::TouchInput& touches() { return _touch; }
    // The keyboard of the kit's text fields and text views, posting to its own centre.
    host::TextInput& textInput() { return _text; }
    host::NotificationCenter& notificationCenter() { return _center; }
    host::MainQueue& queue() { return host::MainQueue::main(); }

    host::View* findByIdentifier(const std::string& identifier) const;
    host::View* findByTag(int tag) const;
    host::View* findByText(const std::string& text) const;

    // Down and up at the view's centre (or at a point in screen points).
    void tap(const host::View& view, std::intptr_t finger = 1);
    void tapAt(host::Point point, std::intptr_t finger = 1);
    // Down at the first point, a move to each next one, up at the last.
    void drag(const std::vector<host::Point>& path, std::intptr_t finger = 1);
    void touch(host::TouchPhase phase, host::Point point, std::intptr_t finger = 1);

    void advance(double seconds) { queue().advance(seconds); }
    // Advances in steps of `step` until the condition holds or `limit` seconds passed.
    bool runUntil(const std::function<bool()>& condition, double limit = 10.0, double step = 1.0 / 60.0);

    std::string dump() const { return _kit.dump(); }
    // The kit's picture now (straight RGBA), drawn over an opaque backdrop when one is given.
    host::Pixels render(const host::Color* backdrop = nullptr);

private:
    // Before the kit: a text control that edits as the kit goes resigns from it.
    host::NotificationCenter _center;
    host::TextInput _text{_center};
    host::ViewKit _kit;
    host::TouchInput _touch;
    host::ViewKit* _previousKit;
    bool _profiled = false;
};

} // namespace testsupport
