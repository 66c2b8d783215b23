#pragma once

#include <vector>

#include "2d/Node.h"

namespace gx {

class Camera;

// The root node of a screen. It owns a default camera and lists the cameras that have
// entered it.
class Scene : public Node {
public:
    // Autoreleased; null when init fails.
    static Scene* create();

    Scene();
    ~Scene() override;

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
