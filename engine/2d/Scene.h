#pragma once

#include <vector>

#include "2d/Node.h"

namespace gx {

class Camera;
class Renderer;

// The root node of a screen. It owns a default camera and lists the cameras that have
// entered it.
class Scene : public Node {
public:
    // Autoreleased; null when init fails.
    static Scene* create();

    Scene();
    ~Scene() override;

    // Renders the scene once through every visible camera, in render order, queuing
    // render commands; each camera is the visiting camera during its pass.
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection);

    // Sorted by render order (stable) when marked dirty.
    const std::vector<Camera*>& getCameras();
    Camera* getDefaultCamera() const { return _defaultCamera; }
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

protected:
    friend class Camera;

    std::vector<Camera*> _cameras; // not retained
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
};

} // namespace gx
