#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace host {

// Interface orientations, as the status bar reports them.
enum InterfaceOrientation {
    kOrientationPortrait = 1,
    kOrientationPortraitUpsideDown = 2,
    kOrientationLandscapeRight = 3,
    kOrientationLandscapeLeft = 4,
};

// User-interface idioms of the device.
constexpr int kIdiomPhone = 0;
constexpr int kIdiomPad = 1;

// The main screen and the device it belongs to: scale, idiom, model string and the
// status bar's interface orientation. The defaults describe a phone at scale 2 held in
// landscape right, as the game runs; tests and runs set their own. Any thread.
class Screen {
public:
    static Screen& main();

    // Points to pixels; empty when the screen does not answer (an old system).
    std::optional<double> scale() const;
    void setScale(std::optional<double> scale);

    // kIdiomPhone, kIdiomPad or another idiom; empty when the device does not answer.
    std::optional<int> userInterfaceIdiom() const;
    void setUserInterfaceIdiom(std::optional<int> idiom);

    // "iPhone", "iPad", "iPod touch".
    std::string model() const;
    void setModel(const std::string& model);

    // One of InterfaceOrientation; other values pass through unchanged.
    int statusBarOrientation() const;
    void setStatusBarOrientation(int orientation);

    // The device as held: a desktop has no motion sensor, so it is held as the status bar
    // shows (the device's landscape left is the interface's landscape right, and both are 3).
    int deviceOrientation() const { return statusBarOrientation(); }

    // The screen's brightness from 0 to 1 (kept here: the display's own is not ours to set).
    float brightness() const;
    // Clamped to 0 to 1.
    void setBrightness(float brightness);
    // The main screen's bounds in points (the surface's size): width and height.
    double boundsWidth() const;
    double boundsHeight() const;
    void setBounds(double width, double height);

    // The system version text the layout rules read ("12.0").
    std::string systemVersion() const;
    void setSystemVersion(const std::string& version);

    // The key window's bottom safe-area inset: the home indicator's strip, 0 on the desktop.
    double bottomSafeAreaInset() const;
    void setBottomSafeAreaInset(double inset);

    // The machine identifier (the kernel's machine name, such as "x86_64").
    std::string machineIdentifier() const;

    // Back to the defaults above.
    void reset();

private:
    mutable std::mutex _mutex;
    std::optional<double> _scale = 2.0;
    std::optional<int> _idiom = kIdiomPhone;
    std::string _model = "iPhone";
    int _orientation = kOrientationLandscapeRight;
    float _brightness = 1.0f;
    double _width = 960.0;
    double _height = 640.0;
    std::string _systemVersion = "12.0";
    double _bottomInset = 0.0;
};

} // namespace host
