#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "renderer/Viewport.h"

namespace gx {

class Scene;

// The node through which a scene is drawn. While a camera's pass (or the touch
// dispatch through it) runs, it is the process-wide visiting camera.
class Camera : public Node {
public:
    // Autoreleased, depth 0.
    static Camera* create();
    // The camera whose pass is running, or null.
    static Camera* getVisitingCamera() { return _visitingCamera; }
    // The viewport cameras draw with unless they have their own; set by the GL view.
    static void setDefaultViewport(const experimental::Viewport& viewport) { _defaultViewport = viewport; }
    static const experimental::Viewport& getDefaultViewport() { return _defaultViewport; }

    Camera();
    ~Camera() override;

    // Matched against node camera masks; 1 is the default camera's flag.
    unsigned short getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(unsigned short flag) { _cameraFlag = flag; }

    std::int8_t getDepth() const { return _depth; }
    void setDepth(std::int8_t depth);
    // Smaller draws first.
    int getRenderOrder() const;

    // Moves the camera into the scene's camera list (and out of its old scene's).
    void setScene(Scene* scene);

    void onEnter() override;
    void onExit() override;

protected:
    friend class Scene;
    friend class EventDispatcher;

    static Camera* _visitingCamera;
    static experimental::Viewport _defaultViewport;

    Scene* _scene = nullptr; // not retained
    unsigned short _cameraFlag = 1;
    std::int8_t _depth = -1;
};

} // namespace gx
