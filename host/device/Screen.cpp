#include "host/device/Screen.h"

namespace host {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

std::optional<double> Screen::scale() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _scale;
}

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

void Screen::setBrightness(float brightness) {
    std::lock_guard<std::mutex> lock(_mutex);
    // NaN reads as the darkest.
    _brightness = brightness > 1.0f ? 1.0f : (brightness >= 0.0f ? brightness : 0.0f);
}

void Screen::reset() {
    std::lock_guard<std::mutex> lock(_mutex);
    _brightness = 1.0f;
    _scale = 2.0;
    _idiom = kIdiomPhone;
    _model = "iPhone";
    _orientation = kOrientationLandscapeRight;
}

} // namespace host
