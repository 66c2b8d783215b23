#pragma once

namespace gx {
class EAGLView;
}

// The root view controller: owns the GL view the game draws into and answers the
// platform's orientation questions for it.
class RootViewController {
public:
    RootViewController() = default;
    ~RootViewController();

    // Holds one reference to the view.
    void setView(gx::EAGLView* view);
    gx::EAGLView* getView() const { return _view; }

    // The view is about to show: the screen stays on while the game runs.
    void viewWillAppear(bool animated);
    // Every edge defers the system gestures.
    int preferredScreenEdgesDeferringSystemGestures() const { return 15; }
    bool shouldAutorotate() const { return true; }
    // Landscape left and right.
    int supportedInterfaceOrientations() const { return 24; }
    // The status bar's orientation while it is one of the supported ones, else landscape
    // right (host InterfaceOrientation values).
    int preferredInterfaceOrientationForPresentation() const;
    // Tells the application the surface size in pixels after a rotation.
    void didRotateFromInterfaceOrientation(int fromInterfaceOrientation);

private:
    RootViewController(const RootViewController&) = delete;
    RootViewController& operator=(const RootViewController&) = delete;

    gx::EAGLView* _view = nullptr;
};
