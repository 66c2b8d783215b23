/*
 * Answers for the device by forwarding to the host layer or the accelerometer dispatcher, and
 * supplies alignment helpers for text rendering. The one value kept here is the DPI, worked out on
 * the first request.
 */
#include "platform/Device.h"

#include "host/device/IdleTimer.h"
#include "host/device/Screen.h"
#include "host/device/SystemSound.h"
#include "platform/AccelerometerDispatcher.h"

namespace gx {

namespace {
// -1 means not computed yet.
int s_dpi = -1;
} // namespace

int Device::getDPI() {
    if (s_dpi == -1) {
        const host::Screen& screen = host::Screen::main();
        const double scale = screen.scale().value_or(1.0);
        // Density at scale 1, kept when the idiom is unknown. At scale 2 a phone gives 326 and a
        // pad 264; an unknown scale counts as 1.
        double base = 163.0;
        if (std::optional<int> idiom = screen.userInterfaceIdiom()) {
            if (*idiom == host::kIdiomPad)
                base = 132.0;
            else if (*idiom != host::kIdiomPhone)
                base = 160.0;
        }
        s_dpi = static_cast<int>(scale * base);
    }
    return s_dpi;
}

void Device::setAccelerometerEnabled(bool isEnabled) {
    AccelerometerDispatcher::getInstance()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval) {
    AccelerometerDispatcher::getInstance()->setAccelerometerInterval(interval);
}

void Device::setKeepScreenOn(bool value) {
    host::IdleTimer::setDisabled(value);
}

void Device::vibrate(float /*duration*/) {
    // 1352 is the phone's own vibration sound; other models get the vibrate id as an alert.
    if (host::Screen::main().model() == "iPhone")
        host::SystemSound::play(1352);
    else
        host::SystemSound::playAlert(host::SystemSound::kVibrate);
}

host::ParagraphStyle Device::makeParagraphStyle() {
    host::ParagraphStyle style;
    style.lineBreakMode = host::LineBreakMode::WordWrapping;
    return style;
}

host::TextAlignment Device::textAlignmentFromAlign(int align) {
    // The mask drops the vertical bits: 0x32 gives 2, so Right.
    switch (align & 0x0F) {
    case 2:
        return host::TextAlignment::Right;
    case 3:
        return host::TextAlignment::Center;
    default:
        return host::TextAlignment::Left;
    }
}

// For a box of 100 and text of 60, right gives 40 and centre 20. Text wider than the box gives a
// negative offset: 120 in 100 gives -20 and -10.
float Device::horizontalOffsetForAlign(int align, float textWidth, float boxWidth) {
    switch (align & 0x0F) {
    case 2:
        return boxWidth - textWidth;
    case 3:
        return (boxWidth - textWidth) / 2.0f;
    default:
        return 0.0f;
    }
}

} // namespace gx
