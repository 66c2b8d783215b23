/*
 * Builds a projection, derives the view from the node's world transform and uses both to draw,
 * cull and convert between window and world points. The matrices and the frustum are cached behind
 * dirty flags: getViewMatrix notices a moved node and raises them, and the later getters rebuild
 * what is stale. Entering a scene puts the camera in that scene's list, which is sorted again when
 * depth or frame buffer changes. For a pass, apply binds the frame buffer and viewport and restore
 * puts the previous ones back, so the two calls must come in pairs.
 */
#include "3d/Camera.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "2d/Scene.h"
#include "3d/CameraBackgroundBrush.h"
#include "3d/CameraBackgroundDepthBrush.h"
#include "base/ClampedInt.h"
#include "director/Director.h"
#include "renderer/FrameBuffer.h"

namespace gx {

Camera* Camera::_visitingCamera = nullptr;
experimental::Viewport Camera::_defaultViewport;

namespace {
// Passes null through, so the factories return null when the allocation fails.
Camera* autoreleased(Camera* camera) {
    if (camera)
        camera->autorelease();
    return camera;
}
} // namespace

Camera* Camera::create() {
    auto* camera = new (std::nothrow) Camera();
    if (!camera)
        return nullptr;
    camera->initDefault();
    // A new camera has depth -1; this one draws at 0, after cameras of the same target left at
    // that default.
    camera->setDepth(0);
    return autoreleased(camera);
}

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
    auto* camera = new (std::nothrow) Camera();
    if (camera)
        camera->initPerspective(fieldOfView, aspectRatio, nearPlane, farPlane);
    return autoreleased(camera);
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
    auto* camera = new (std::nothrow) Camera();
    if (camera)
        camera->initOrthographic(zoomX, zoomY, nearPlane, farPlane);
    return autoreleased(camera);
}

Camera* Camera::getDefaultCamera() {
    Scene* scene = Director::exists() ? Director::getInstance()->getRunningScene() : nullptr;
    return scene ? scene->getDefaultCamera() : nullptr;
}

// Every camera starts by clearing depth to the far plane over its viewport, so its 3D
// content never tests against what an earlier camera left.
Camera::Camera() {
    auto* depthBrush = new CameraBackgroundDepthBrush();
    depthBrush->setDepth(1.0f);
    _clearBrush = depthBrush;
}

Camera::~Camera() {
    // The static pointer holds no reference, so it is cleared here rather than left pointing at a
    // destroyed camera.
    if (_visitingCamera == this)
        _visitingCamera = nullptr;
    // The scene's list holds plain pointers, so the camera has to leave it before it goes away.
    setScene(nullptr);
    if (_frameBuffer)
        _frameBuffer->release();
    if (_clearBrush)
        _clearBrush->release();
}

// Without a Director, or with another projection setting, the camera keeps its current values and
// the result is still true. For a 960 by 640 window the volume spans x 0 to 960 and y 0 to 640.
bool Camera::initDefault() {
    if (!Director::exists())
        return true;
    Director* director = Director::getInstance();
    const Size size = director->getWinSize();
    switch (director->getProjection()) {
    case Director::Projection::_2D:
    case Director::Projection::_3D:
        // Both settings draw the 2D world through an orthographic volume over the window.
        _zoom[0] = size.width;
        _zoom[1] = size.height;
        _nearPlane = -10240.0f;
        _farPlane = 10240.0f;
        Mat4::createOrthographicOffCenter(0.0f, size.width, 0.0f, size.height, _nearPlane, _farPlane,
                                          &_projection);
        _viewProjectionDirty = true;
        _frustumDirty = true;
        _type = Type::ORTHOGRAPHIC;
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
        break;
    default:
        break;
    }
    return true;
}

bool Camera::initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
    _fieldOfView = fieldOfView;
    _aspectRatio = aspectRatio;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    Mat4::createPerspective(fieldOfView, aspectRatio, nearPlane, farPlane, &_projection);
    _viewProjectionDirty = true;
    _frustumDirty = true;
    _type = Type::PERSPECTIVE;
    return true;
}

bool Camera::initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
    _zoom[0] = zoomX;
    _zoom[1] = zoomY;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    // The volume starts at 0 instead of being centred, so the camera's position maps to the lower
    // left corner of the view.
    Mat4::createOrthographicOffCenter(0.0f, zoomX, 0.0f, zoomY, nearPlane, farPlane, &_projection);
    _viewProjectionDirty = true;
    _frustumDirty = true;
    _type = Type::ORTHOGRAPHIC;
    return true;
}

void Camera::setDepth(std::int8_t depth) {
    if (_depth == depth)
        return;
    _depth = depth;
    if (_scene)
        _scene->setCameraOrderDirty();
}

// Each frame buffer id gets a band of 256 orders, wide enough for depths -128 to 127 without
// overlap. Frame buffer 3 at depth -1 gives 3 * 256 - 1 = 767, which draws before a camera without
// a frame buffer at depth 0, with 0x7F00 = 32512.
int Camera::getRenderOrder() const {
    const int base = _frameBuffer ? static_cast<int>(_frameBuffer->getFBO() & 0xFF) << 8 : 0x7F00;
    return base + static_cast<int>(_depth);
}

const Mat4& Camera::getViewMatrix() const {
    const Mat4 world = getNodeToWorldTransform();
    // _viewInv keeps the world transform of the last refresh. A bitwise comparison is enough,
    // since a needless mismatch costs just one more inversion.
    if (std::memcmp(world.m, _viewInv.m, sizeof(world.m)) != 0) {
        _viewProjectionDirty = true;
        _frustumDirty = true;
        _viewInv = world;
        _view = world.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    // Called for its side effect: it raises _viewProjectionDirty when the node has moved. Without
    // it a moved camera would get the old product back.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

void Camera::setAdditionalProjection(const Mat4& mat) {
    // The result replaces the projection, so repeated calls add up: scaling by 2 twice scales by
    // 4. An init method starts again from a fresh projection.
    Mat4::multiply(mat, _projection, &_projection);
    _viewProjectionDirty = true;
    getViewProjectionMatrix();
}

// Builds three perpendicular axes with z pointing from the target back to the camera, because a
// view looks along its negative z. A camera at (0, 0, 10) looking at the origin gets z (0, 0, 1),
// x (1, 0, 0) and y (0, 1, 0), so no rotation. The up vector must not be parallel to the line of
// sight, as x comes from their cross product.
void Camera::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 u = up;
    u.normalize();
    const Vec3 position = getPosition3D();
    Vec3 z(position.x - target.x, position.y - target.y, position.z - target.z);
    z.normalize();
    Vec3 x;
    Vec3::cross(u, z, &x);
    x.normalize();
    Vec3 y;
    Vec3::cross(z, x, &y);
    y.normalize();
    Mat4 rotation;
    rotation.m[0] = x.x;
    rotation.m[1] = x.y;
    rotation.m[2] = x.z;
    rotation.m[4] = y.x;
    rotation.m[5] = y.y;
    rotation.m[6] = y.z;
    rotation.m[8] = z.x;
    rotation.m[9] = z.y;
    rotation.m[10] = z.z;
    Quaternion quat;
    rotation.getRotation(&quat);
    const float length = std::sqrt(quat.x * quat.x + quat.y * quat.y + quat.z * quat.z + quat.w * quat.w);
    if (length > 0.0f) {
        quat.x /= length;
        quat.y /= length;
        quat.z /= length;
        quat.w /= length;
    }
    setRotationQuat(quat);
}

namespace {
// Normalised device x and y; false for a point on the camera's plane (clip w 0), which
// has no window position.
bool toDeviceCoordinates(const Mat4& viewProjection, const Vec3& src, float* ndcX, float* ndcY) {
    Vec4 clip;
    viewProjection.transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
    if (clip.w == 0.0f)
        return false;
    *ndcX = clip.x / clip.w;
    *ndcY = clip.y / clip.w;
    return true;
}
} // namespace

// Device y grows upwards and window y downwards, hence the flip. In a 960 by 640 window, device
// (0.5, 0.5) becomes (720, 160) here and (720, 480) in projectGL. A point without a window
// position gives (0, 0).
Vec2 Camera::project(const Vec3& src) const {
    const Size size = Director::exists() ? Director::getInstance()->getWinSize() : Size();
    float ndcX = 0.0f, ndcY = 0.0f;
    if (!toDeviceCoordinates(getViewProjectionMatrix(), src, &ndcX, &ndcY))
        return Vec2(0.0f, 0.0f);
    return Vec2(size.width * (ndcX + 1.0f) * 0.5f, size.height * (1.0f - (ndcY + 1.0f) * 0.5f));
}

Vec2 Camera::projectGL(const Vec3& src) const {
    const Size size = Director::exists() ? Director::getInstance()->getWinSize() : Size();
    float ndcX = 0.0f, ndcY = 0.0f;
    if (!toDeviceCoordinates(getViewProjectionMatrix(), src, &ndcX, &ndcY))
        return Vec2(0.0f, 0.0f);
    return Vec2(size.width * (ndcX + 1.0f) * 0.5f, size.height * (ndcY + 1.0f) * 0.5f);
}

namespace {
// Takes x and y as fractions of the window with y up. A depth of 0 maps to device z -1 and a depth
// of 1 to device z 1. Dividing by w undoes the perspective; with w 0 the values stay undivided.
Vec3 unprojectFraction(const Mat4& viewProjection, float fx, float fy, float depth) {
    Vec4 screen(fx * 2.0f - 1.0f, fy * 2.0f - 1.0f, depth * 2.0f - 1.0f, 1.0f);
    viewProjection.getInversed().transformVector(&screen);
    if (screen.w != 0.0f) {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    return Vec3(screen.x, screen.y, screen.z);
}

Size directorWinSize() {
    return Director::exists() ? Director::getInstance()->getWinSize() : Size();
}
} // namespace

// Undoes project's flip: y 160 in a height of 640 becomes the fraction 0.75, which is device y
// 0.5. Both sides of size must be non-zero, as they are divisors.
void Camera::unproject(const Size& size, const Vec3* src, Vec3* dst) const {
    *dst = unprojectFraction(getViewProjectionMatrix(), src->x / size.width,
                             (size.height - src->y) / size.height, src->z);
}

Vec3 Camera::unproject(const Vec3& src) const {
    Vec3 dst;
    unproject(directorWinSize(), &src, &dst);
    return dst;
}

void Camera::unprojectGL(const Size& size, const Vec3* src, Vec3* dst) const {
    *dst = unprojectFraction(getViewProjectionMatrix(), src->x / size.width, src->y / size.height, src->z);
}

Vec3 Camera::unprojectGL(const Vec3& src) const {
    Vec3 dst;
    unprojectGL(directorWinSize(), &src, &dst);
    return dst;
}

// Computes just the z row of the view transform and negates it, so points ahead come out positive:
// a camera at z 10 sees the origin at depth 10. The inverse is made afresh, leaving the cached
// view and its flags alone.
float Camera::getDepthInView(const Mat4& transform) const {
    const Mat4 view = getNodeToWorldTransform().getInversed();
    const float* v = view.m;
    const float tx = transform.m[12], ty = transform.m[13], tz = transform.m[14];
    return -(v[2] * tx + v[6] * ty + v[10] * tz + v[14]);
}

bool Camera::isVisibleInFrustum(const AABB& aabb) const {
    if (_frustumDirty) {
        _frustum.buildFromCamera(*this);
        _frustumDirty = false;
    }
    return !_frustum.isBoxOutside(aabb);
}

// Erasing keeps the other cameras in order, so the old scene needs no new sort; joining a scene
// does. The search before adding prevents a duplicate entry.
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

void Camera::setFrameBufferObject(experimental::FrameBuffer* frameBuffer) {
    // Retaining first keeps the object alive when the same frame buffer is set again.
    if (frameBuffer)
        frameBuffer->retain();
    if (_frameBuffer)
        _frameBuffer->release();
    _frameBuffer = frameBuffer;
    if (_scene)
        _scene->setCameraOrderDirty();
}

void Camera::apply() {
    _viewProjectionUpdated = _transformUpdated;
    applyFrameBufferObject();
    applyViewport();
}

void Camera::applyFrameBufferObject() {
    if (_frameBuffer)
        _frameBuffer->applyFBO();
}

void Camera::applyViewport() {
    // There is one saved viewport per camera, so a second applyViewport before the restore would
    // overwrite the one to go back to.
    glGetIntegerv(GL_VIEWPORT, _oldViewport);
    if (_frameBuffer) {
        // The camera's viewport is fractions of its frame buffer's size.
        const float width = static_cast<float>(_frameBuffer->getWidth());
        // On a frame buffer 512 wide, a left of 0.25 and a width of 0.5 give pixels 128 and 256.
        const float height = static_cast<float>(_frameBuffer->getHeight());
        glViewport(clampedInt(_viewport._left * width), clampedInt(_viewport._bottom * height),
                   clampedInt(_viewport._width * width), clampedInt(_viewport._height * height));
        return;
    }
    // The default viewport comes from a script's GLView:setViewPortInPoints: within an int.
    glViewport(clampedInt(_defaultViewport._left), clampedInt(_defaultViewport._bottom),
               clampedInt(_defaultViewport._width), clampedInt(_defaultViewport._height));
}

void Camera::restore() {
    restoreFrameBufferObject();
    restoreViewport();
}

void Camera::restoreFrameBufferObject() {
    if (_frameBuffer)
        _frameBuffer->restoreFBO();
}

// Needs an earlier applyViewport; until then the saved values are zeros and would set an empty
// viewport.
void Camera::restoreViewport() {
    glViewport(_oldViewport[0], _oldViewport[1], _oldViewport[2], _oldViewport[3]);
}

void Camera::clearBackground() {
    if (_clearBrush)
        _clearBrush->drawBackground(this);
}

// Null is accepted: the camera then clears nothing and isBrushValid is false.
void Camera::setBackgroundBrush(CameraBackgroundBrush* brush) {
    if (brush)
        brush->retain();
    if (_clearBrush)
        _clearBrush->release();
    _clearBrush = brush;
}

bool Camera::isBrushValid() const {
    return _clearBrush && _clearBrush->isValid();
}

// A scene already given through setScene is kept; otherwise the camera registers with the one it
// finds above it. onExit drops the registration, so entering again repeats the lookup.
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

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    // Recorded before Node::visit, so it shows the state the node came in with and not what the
    // visit leaves behind.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace gx
