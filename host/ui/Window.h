#pragma once

#include <memory>

#include "host/ui/View.h"

namespace host {

class ViewController;
class ViewKit;

// Window levels: higher levels lie over lower ones.
constexpr double kWindowLevelNormal = 0.0;
constexpr double kWindowLevelAlert = 2000.0;

// A root of views that the kit shows on the screen. The game's window lets a finger on its
// own empty area through to the game; other windows keep every finger that lands on them.
class Window : public View {
public:
    using View::View;

    double windowLevel() const { return _level; }
    void setWindowLevel(double level);
    bool isKeyWindow() const;
    // Shows the window and makes it the key window of the current kit.
    void makeKeyAndVisible();
    void makeKey();

    bool passesTouchesThrough() const { return _passThrough; }
    void setPassesTouchesThrough(bool pass) { _passThrough = pass; }

    // Bottom safe-area inset of the screen's home indicator (0 on the desktop).
    double safeAreaBottomInset() const;
    // The phone's status bar, which the kit does not draw: 44 on a screen with a home
    // indicator, else 20.
    static double statusBarHeight();

    // The controller whose view fills the window; it appears as it is set.
    ViewController* rootViewController() const { return _root.get(); }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    ViewKit* kit() const { return _kit; }
    const char* className() const override { return "Window"; }

private:
    friend class ViewKit;
    ViewKit* _kit = nullptr;
    double _level = kWindowLevelNormal;
    bool _passThrough = false;
    std::shared_ptr<ViewController> _root;
};

} // namespace host
