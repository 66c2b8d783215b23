/*
 * Builds a node tree's root around a default camera and draws the tree through one camera after
 * another, with the Director's projection stack pushed before a pass and popped after it. The
 * constructor adds the camera and subscribes to projection changes; the destructor undoes the
 * subscription and cuts the link from cameras still listed. Camera order is worked out lazily,
 * when the list is asked for. The transform of the last render is kept per process and not per
 * scene, so showing another scene with the same transform does not by itself raise the dirty
 * flags.
 */
#include "2d/Scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "3d/Camera.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "renderer/Renderer.h"

namespace gx {

namespace {
// The scene transform of the previous render: only a change makes every node recompute.
Mat4 s_lastSceneTransform;
// False until the first render, when there is no earlier transform to compare with and the flags
// must be raised.
bool s_lastSceneTransformSet = false;

EventDispatcher* directorDispatcher() {
    return Director::exists() ? Director::getInstance()->getEventDispatcher() : nullptr;
}
} // namespace

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

Scene* Scene::createWithSize(const Size& size) {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->initWithSize(size)) {
        scene->autorelease();
        return scene;
    }
    // Also reached with null when the allocation failed; deleting null does nothing.
    delete scene;
    return nullptr;
}

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    Camera* camera = Camera::create();
    if (tryAddChild(camera))
        _defaultCamera = camera;
    if (EventDispatcher* dispatcher = directorDispatcher()) {
        // The lambda holds a bare pointer to the scene, so the listener has to leave the
        // dispatcher before the scene dies.
        _projectionChangedListener = dispatcher->addCustomEventListener(
            Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) { onProjectionChanged(event); });
        if (_projectionChangedListener)
            _projectionChangedListener->retain();
    }
    Camera::_visitingCamera = nullptr;
}

Scene::~Scene() {
    if (_projectionChangedListener) {
        if (EventDispatcher* dispatcher = directorDispatcher())
            dispatcher->removeEventListener(_projectionChangedListener);
        // Released even when the Director is gone and there is no dispatcher left to remove it
        // from: the reference is the scene's own.
        _projectionChangedListener->release();
        _projectionChangedListener = nullptr;
    }
    // Cameras that outlive the scene must not reach back into it.
    for (Camera* camera : _cameras)
        camera->_scene = nullptr;
    _cameras.clear();
}

bool Scene::init() {
    if (Director::exists())
        setContentSize(Director::getInstance()->getWinSize());
    return true;
}

bool Scene::initWithSize(const Size& size) {
    setContentSize(size);
    return true;
}

std::string Scene::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof(text), "<Scene | tag = %d>", _tag);
    return text;
}

void Scene::removeAllChildrenWithCleanup(bool cleanup) {
    // Taking the children out can clear _defaultCamera through onChildDetached and drop the
    // parent's reference, so this one keeps the camera alive until it is added back.
    RefPtr<Camera> camera(_defaultCamera);
    Node::removeAllChildrenWithCleanup(cleanup);
    // Kept only once it is a child again: the pointer does not retain it.
    if (camera && !camera->getParent() && tryAddChild(camera.get()))
        _defaultCamera = camera.get();
}

void Scene::onChildDetached(Node* child) {
    Node::onChildDetached(child);
    if (child == _defaultCamera)
        _defaultCamera = nullptr;
}

void Scene::onProjectionChanged(EventCustom* /*event*/) {
    if (_defaultCamera)
        _defaultCamera->initDefault();
}

const std::vector<Camera*>& Scene::getCameras() {
    if (_cameraOrderDirty) {
        // Equal orders keep their place in the list: cameras with orders 2, 0 (A) and 0 (B) come
        // out as A, B, 2.
        std::stable_sort(_cameras.begin(), _cameras.end(), [](const Camera* a, const Camera* b) {
            return a->getRenderOrder() < b->getRenderOrder();
        });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection) {
    // With a count of 1 the array version reads index 0 alone, so the address of a single matrix
    // will do.
    render(renderer, &eyeTransform, eyeProjection, 1);
}

void Scene::render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                   unsigned int multiViewCount) {
    // The scene's own transform is also the parent transform of its visit, so it applies
    // twice; games are laid out with that.
    const Mat4& transform = getNodeToParentTransform();
    std::uint32_t flags = 0;
    // A bitwise comparison: 0 and -0 count as a change, which costs one extra recompute and
    // nothing else.
    if (!s_lastSceneTransformSet ||
        std::memcmp(transform.m, s_lastSceneTransform.m, sizeof(transform.m)) != 0) {
        s_lastSceneTransform = transform;
        s_lastSceneTransformSet = true;
        flags = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY;
    }
    // Copied because the reference may follow the node's transform if a visit changes it; the
    // passes of one render share this value.
    const Mat4 sceneTransform = transform;
    Director* director = Director::exists() ? Director::getInstance() : nullptr;

    // Held for the walk: a pass may remove a camera from the scene.
    Vector<Camera*> cameras;
    for (Camera* camera : getCameras())
        cameras.pushBack(camera);
    bool first = true;
    for (Camera* camera : cameras) {
        if (!camera->isVisible())
            continue;
        Camera::_visitingCamera = camera;
        for (unsigned int i = 0; i < multiViewCount; ++i) {
            if (eyeProjections) {
                Mat4 additional;
                // Eye projection times the inverse of the camera's own: multiplied by the camera's
                // projection again, the two cancel and the eye projection remains.
                Mat4::multiply(eyeProjections[i], camera->getProjectionMatrix().getInversed(), &additional);
                camera->setAdditionalProjection(additional);
            }
            if (eyeTransforms) {
                const Mat4 inverse = eyeTransforms[i].getInversed();
                camera->setAdditionalTransform(&inverse);
            }
            if (director) {
                // The next turn of this loop sets the camera's additional matrices anew, so view i
                // is loaded before moving on.
                director->pushProjectionMatrix(i);
                director->loadProjectionMatrix(camera->getViewProjectionMatrix(), i);
            }
        }
        camera->apply();
        if (first)
            camera->clearBackground();
        first = false;
        visit(renderer, sceneTransform, flags);
        // Drawn while this camera's matrices are still on the stack and before restore; later, the
        // queued commands would meet another camera's state.
        if (renderer)
            renderer->render();
        camera->restore();
        if (director) {
            for (unsigned int i = 0; i < multiViewCount; ++i)
                director->popProjectionMatrix(i);
        }
    }
    // Sprite::draw takes a null visiting camera to mean that nothing is culled.
    Camera::_visitingCamera = nullptr;
}

} // namespace gx
