#include "2d/Scene.h"

#include <algorithm>
#include <new>

#include "3d/Camera.h"

namespace gx {

Scene* Scene::create() {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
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
