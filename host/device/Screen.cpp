/*
 * Holds the screen and device properties as plain values behind one mutex, so the game and the
 * tests that set them can run on different threads. Setters store what they are given, apart from
 * the brightness clamp, and getters return copies. The machine identifier is the exception: it is
 * asked of the system on each call.
 */
#include "host/device/Screen.h"

#include <sys/utsname.h>

namespace host {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

std::optional<double> Screen::scale() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _scale;
}

// An empty optional is stored as such, so "no answer" stays distinct from a scale of 0.
void Screen::setScale(std::optional<double> scale) {
    std::lock_guard<std::mutex> lock(_mutex);
    _scale = scale;
}

std::optional<int> Screen::userInterfaceIdiom() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _idiom;
}

void Screen::setUserInterfaceIdiom(std::optional<int> idiom) {
    std::lock_guard<std::mutex> lock(_mutex);
    _idiom = idiom;
}

std::string Screen::model() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _model;
}

void Screen::setModel(const std::string& model) {
    std::lock_guard<std::mutex> lock(_mutex);
    _model = model;
}

int Screen::statusBarOrientation() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _orientation;
}

void Screen::setStatusBarOrientation(int orientation) {
    std::lock_guard<std::mutex> lock(_mutex);
    _orientation = orientation;
}

float Screen::brightness() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _brightness;
}

// 1.5 becomes 1 and -0.2 becomes 0. NaN fails both comparisons and so falls through to 0.
void Screen::setBrightness(float brightness) {
    std::lock_guard<std::mutex> lock(_mutex);
    // NaN reads as the darkest.
    _brightness = brightness > 1.0f ? 1.0f : (brightness >= 0.0f ? brightness : 0.0f);
}

double Screen::boundsWidth() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _width;
}

double Screen::boundsHeight() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _height;
}

void Screen::setBounds(double width, double height) {
    // One lock spans both writes, so no getter runs between them.
    std::lock_guard<std::mutex> lock(_mutex);
    _width = width;
    _height = height;
}

std::string Screen::systemVersion() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _systemVersion;
}

void Screen::setSystemVersion(const std::string& version) {
    std::lock_guard<std::mutex> lock(_mutex);
    _systemVersion = version;
}

double Screen::bottomSafeAreaInset() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _bottomInset;
}

void Screen::setBottomSafeAreaInset(double inset) {
    std::lock_guard<std::mutex> lock(_mutex);
    _bottomInset = inset;
}

// Needs no lock, as it touches no member, and reset() has no effect on it. Empty when uname fails.
std::string Screen::machineIdentifier() const {
    struct utsname name;
    if (uname(&name) != 0)
        return {};
    return name.machine;
}

// These values repeat the member initialisers in the header, so a changed default must be changed
// in both places. The bounds are in points: 960 x 640 at scale 2 is 1920 x 1280 pixels.
void Screen::reset() {
    std::lock_guard<std::mutex> lock(_mutex);
    _brightness = 1.0f;
    _width = 960.0;
    _height = 640.0;
    _systemVersion = "12.0";
    _bottomInset = 0.0;
    _scale = 2.0;
    _idiom = kIdiomPhone;
    _model = "iPhone";
    _orientation = kOrientationLandscapeRight;
}

} // namespace host
