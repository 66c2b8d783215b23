#include "host/device/Screen.h"

namespace host {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

std::optional<double> Screen::scale() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return scale_;
}

void Screen::setScale(std::optional<double> scale) {
    std::lock_guard<std::mutex> lock(mutex_);
    scale_ = scale;
}

std::optional<int> Screen::userInterfaceIdiom() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return idiom_;
}

void Screen::setUserInterfaceIdiom(std::optional<int> idiom) {
    std::lock_guard<std::mutex> lock(mutex_);
    idiom_ = idiom;
}

std::string Screen::model() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return model_;
}

void Screen::setModel(const std::string& model) {
    std::lock_guard<std::mutex> lock(mutex_);
    model_ = model;
}

int Screen::statusBarOrientation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return orientation_;
}

void Screen::setStatusBarOrientation(int orientation) {
    std::lock_guard<std::mutex> lock(mutex_);
    orientation_ = orientation;
}

void Screen::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    scale_ = 2.0;
    idiom_ = kIdiomPhone;
    model_ = "iPhone";
    orientation_ = kOrientationLandscapeRight;
}

} // namespace host
