#include "3d/Camera.h"

#include <algorithm>
#include <new>

#include "2d/Scene.h"

namespace gx {

Camera* Camera::_visitingCamera = nullptr;
experimental::Viewport Camera::_defaultViewport;

Camera* Camera::create() {
    auto* camera = new (std::nothrow) Camera();
    if (!camera)
        return nullptr;
    camera->setDepth(0);
    camera->autorelease();
    return camera;
}

Camera::Camera() = default;

Camera::~Camera() {
    if (_visitingCamera == this)
        _visitingCamera = nullptr;
    setScene(nullptr);
}

void Camera::setDepth(std::int8_t depth) {
    if (_depth == depth)
        return;
    _depth = depth;
    if (_scene)
        _scene->setCameraOrderDirty();
}

int Camera::getRenderOrder() const {
    // Without a frame buffer the base is 0x7F00.
    return 0x7F00 + static_cast<int>(_depth);
}

void Camera::setScene(Scene* scene) {
    if (_scene == scene)
        return;
    if (_scene) {
        std::vector<Camera*>& cameras = _scene->_cameras;
        auto it = std::find(cameras.begin(), cameras.end(), this);
        if (it != cameras.end())
            cameras.erase(it);
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        std::vector<Camera*>& cameras = scene->_cameras;
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            scene->setCameraOrderDirty();
        }
    }
}

void Camera::onEnter() {
    if (!_scene) {
        Scene* scene = getScene();
        if (scene)
            setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit() {
    setScene(nullptr);
    Node::onExit();
}

} // namespace gx
