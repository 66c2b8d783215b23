#include "2d/Scene.h"

#include <algorithm>

#include "3d/Camera.h"
#include "base/RefPtr.h"

namespace gx {

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

Scene::Scene() {
    _defaultCamera = Camera::create();
    addChild(_defaultCamera);
    Camera::_visitingCamera = nullptr;
}

Scene::~Scene() {
    // Cameras that outlive the scene must not reach back into it.
    for (Camera* camera : _cameras)
        camera->_scene = nullptr;
    _cameras.clear();
}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* /*eyeProjection*/) {
    // Held for the walk: a pass may remove a camera from the scene.
    Vector<Camera*> cameras;
    for (Camera* camera : getCameras())
        cameras.pushBack(camera);
    for (Camera* camera : cameras) {
        if (!camera->isVisible())
            continue;
        Camera::_visitingCamera = camera;
        visit(renderer, eyeTransform, 0);
    }
    Camera::_visitingCamera = nullptr;
}

const std::vector<Camera*>& Scene::getCameras() {
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(), [](const Camera* a, const Camera* b) {
            return a->getRenderOrder() < b->getRenderOrder();
        });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

} // namespace gx
