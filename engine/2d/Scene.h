#pragma once

#include <vector>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"

namespace gx {

class BaseLight;
class Camera;
class EventCustom;
class EventListenerCustom;
class Renderer;

// The root node of a screen. It owns a default camera, lists the cameras that have
// entered it and renders its tree once per visible camera.
class Scene : public Node {
public:
    // Autoreleased, the size of the Director's window; null when init fails.
    static Scene* create();
    static Scene* createWithSize(const Size& size);

    Scene();
    ~Scene() override;

    bool init() override;
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new") bool initWithSize(const Size& size);
    std::string getDescription() const override;
    // Keeps the default camera: removing every child leaves the scene able to render.
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Renders the tree once through every visible camera, in render order; each pass is
    // drawn before the next, and only the first visible camera clears its background.
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection);
    virtual void render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                        unsigned int multiViewCount);

    // Sorted by render order (stable) when marked dirty.
    const std::vector<Camera*>& getCameras();
    // Null once the camera has been taken out of the scene (removeChild, removeFromParent).
    Camera* getDefaultCamera() const { return _defaultCamera; }
    void setCameraOrderDirty() { _cameraOrderDirty = true; }
    // The lights inside the running scene, in the order they entered; not retained.
    const std::vector<BaseLight*>& getLights() const { return _lights; }
    // Sets the default camera up again for the Director's new projection.
    void onProjectionChanged(EventCustom* event);

protected:
    friend class BaseLight;
    friend class Camera;

    void onChildDetached(Node* child) override;

    // Not retained: each camera and light takes itself out when it leaves the running scene.
    std::vector<Camera*> _cameras;
    std::vector<BaseLight*> _lights;
    Camera* _defaultCamera = nullptr; // a child; cleared when it leaves
    bool _cameraOrderDirty = true;
    EventListenerCustom* _projectionChangedListener = nullptr; // retained
};

} // namespace gx
