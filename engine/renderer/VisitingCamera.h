#pragma once

#include "math/Rect.h"
#include "math/Vec2.h"

namespace gx {

class Mat4;
struct Vec3;

// What render commands and the renderer read of the visiting camera and the visible
// area. Cameras and the Director sit above the renderer, so the Director installs these
// hooks when it is made; until then no camera visits.
class VisitingCamera {
public:
    struct Hooks {
        // The visiting camera's flag, or -1 when no camera visits.
        int (*cameraFlag)() = nullptr;
        // Depth of the transform's translation in the visiting camera's view (positive in front).
        float (*depthInView)(const Mat4& transform) = nullptr;
        // Whether the visiting camera is the running scene's default camera (the one that culls).
        bool (*isDefaultCamera)() = nullptr;
        // A world point in GL window coordinates (points, origin bottom-left) through the visiting camera.
        Vec2 (*projectGL)(const Vec3& point) = nullptr;
        // The Director's visible rectangle.
        Rect (*visibleRect)() = nullptr;
    };

    static void setHooks(const Hooks& hooks) { s_hooks = hooks; }
    static const Hooks& getHooks() { return s_hooks; }

    // -1 when no camera visits.
    static int cameraFlag() { return s_hooks.cameraFlag ? s_hooks.cameraFlag() : -1; }
    static bool isVisiting() { return cameraFlag() != -1; }

private:
    static Hooks s_hooks;
};

} // namespace gx
