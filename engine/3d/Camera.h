#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "3d/Frustum.h"
#include "base/BindingAnnotations.h"
#include "renderer/Viewport.h"

namespace gx {

class CameraBackgroundBrush;
class Scene;
namespace experimental {
class FrameBuffer;
}

// The node through which a scene is drawn: a projection, a view made from its own world
// transform, a viewport, an optional frame buffer and a background brush. While a camera's
// pass (or the touch dispatch through it) runs, it is the process-wide visiting camera.
class Camera : public Node {
public:
    enum class Type { PERSPECTIVE = 1, ORTHOGRAPHIC = 2 };

    // Autoreleased, set up from the Director's window, depth 0.
    static Camera* create();
    // Autoreleased; depth -1.
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);
    // The camera whose pass is running, or null.
    static Camera* getVisitingCamera() { return _visitingCamera; }
    // The running scene's default camera; null without a running scene.
    static Camera* getDefaultCamera();
    // The viewport cameras draw with unless they have their own; set by the GL view.
    static void setDefaultViewport(const experimental::Viewport& viewport) { _defaultViewport = viewport; }
    static const experimental::Viewport& getDefaultViewport() { return _defaultViewport; }

    Camera();
    ~Camera() override;

    // An orthographic camera over the Director's window, at the origin, unrotated.
    GX_SCRIPT_SAFE("sets the projection values only") bool initDefault();
    GX_SCRIPT_SAFE("sets the projection values only")
    bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    GX_SCRIPT_SAFE("sets the projection values only")
    bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    Type getType() const { return _type; }
    // Matched against node camera masks; 1 is the default camera's flag.
    unsigned short getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(unsigned short flag) { _cameraFlag = flag; }
    std::int8_t getDepth() const { return _depth; }
    void setDepth(std::int8_t depth);
    // Smaller draws first.
    int getRenderOrder() const;
    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }
    // The camera node's transform changed in this frame.
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    const Mat4& getProjectionMatrix() const { return _projection; }
    // The inverse of the camera's world transform, refreshed when that changed.
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;
    // Multiplied in front of the projection.
    void setAdditionalProjection(const Mat4& mat);
    // Turns the camera towards a world point; the position stays.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f));

    // World point to window position, y down (project) or y up (projectGL).
    Vec2 project(const Vec3& src) const;
    Vec2 projectGL(const Vec3& src) const;
    // Window point with depth (-1 near to 1 far) to world point.
    Vec3 unproject(const Vec3& src) const;
    void unproject(const Size& size, const Vec3* src, Vec3* dst) const;
    Vec3 unprojectGL(const Vec3& src) const;
    void unprojectGL(const Size& size, const Vec3* src, Vec3* dst) const;
    // Depth of the transform's translation in front of the camera.
    float getDepthInView(const Mat4& transform) const;
    // Against the frustum, rebuilt only after the view or the projection changed; the view
    // is noticed by getViewMatrix, which every camera pass calls first. Conservative.
    bool isVisibleInFrustum(const AABB& aabb) const;

    // Moves the camera into the scene's camera list (and out of its old scene's).
    GX_SCRIPT_REFUSED(
        "the scene's own wiring; a camera joins a scene as its child: use scene:addChild(camera)")
    void setScene(Scene* scene);

    // Retained; the scene re-sorts its cameras.
    void setFrameBufferObject(experimental::FrameBuffer* frameBuffer);
    void apply();
    void applyFrameBufferObject();
    void applyViewport();
    void restore();
    void restoreFrameBufferObject();
    void restoreViewport();
    // Fractions of the target's size; without a frame buffer the default viewport is used.
    void setViewport(const experimental::Viewport& viewport) { _viewport = viewport; }

    // Asks the brush to prepare the background; nothing without one.
    void clearBackground();
    // Retained.
    void setBackgroundBrush(CameraBackgroundBrush* brush);
    CameraBackgroundBrush* getBackgroundBrush() const { return _clearBrush; }
    bool isBrushValid() const;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

protected:
    friend class Scene;
    friend class EventDispatcher;

    static Camera* _visitingCamera;
    static experimental::Viewport _defaultViewport;

    Scene* _scene = nullptr; // not retained
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    Type _type = Type::ORTHOGRAPHIC;
    float _fieldOfView = 0.0f;
    float _zoom[2] = {0.0f, 0.0f};
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    mutable bool _viewProjectionDirty = true;
    mutable Frustum _frustum;
    mutable bool _frustumDirty = true;
    bool _viewProjectionUpdated = false;
    unsigned short _cameraFlag = 1;
    std::int8_t _depth = -1;
    CameraBackgroundBrush* _clearBrush = nullptr;
    experimental::Viewport _viewport;
    experimental::FrameBuffer* _frameBuffer = nullptr;
    int _oldViewport[4] = {0, 0, 0, 0};
};

} // namespace gx
