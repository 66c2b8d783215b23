/*
 * Rebuilds a sprite's model-view matrix on every camera visit so that its quad turns about its
 * anchor point towards that camera. A visit first brings the node's own transform up to date, then
 * replaces its rotation, and hands the result to the matrix stack, the children and the draw
 * command. The factories share one last step that settles ownership. Without a visiting camera the
 * matrix is left as the sprite computes it.
 */
#include "3d/BillBoard.h"

#include <new>

#include "3d/Camera.h"
#include "director/Director.h"
#include "renderer/Renderer.h"

namespace gx {

namespace {

// Takes over the new object: autoreleased on success, deleted when its init failed. A failed
// no-throw allocation arrives as null with false, so null is tested first.
BillBoard* finish(BillBoard* billboard, bool initialised) {
    if (!billboard)
        return nullptr;
    if (!initialised) {
        delete billboard;
        return nullptr;
    }
    billboard->autorelease();
    return billboard;
}

} // namespace

BillBoard::BillBoard() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

BillBoard* BillBoard::create(Mode mode) {
    auto* billboard = new (std::nothrow) BillBoard();
    if (billboard)
        billboard->_mode = mode;
    return finish(billboard, billboard && billboard->init());
}

BillBoard* BillBoard::create(const std::string& filename, Mode mode) {
    auto* billboard = new (std::nothrow) BillBoard();
    if (billboard)
        billboard->_mode = mode;
    return finish(billboard, billboard && billboard->initWithFile(filename));
}

BillBoard* BillBoard::create(const std::string& filename, const Rect& rect, Mode mode) {
    auto* billboard = new (std::nothrow) BillBoard();
    if (billboard)
        billboard->_mode = mode;
    return finish(billboard, billboard && billboard->initWithFile(filename, rect));
}

BillBoard* BillBoard::createWithTexture(Texture2D* texture, Mode mode) {
    auto* billboard = new (std::nothrow) BillBoard();
    if (billboard)
        billboard->_mode = mode;
    return finish(billboard, billboard && billboard->initWithTexture(texture));
}

void BillBoard::setMode(Mode mode) {
    _mode = mode;
    _modeDirty = true;
}

void BillBoard::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    Camera* camera = Camera::getVisitingCamera();
    // Facing needs a camera; outside a camera pass the billboard is a plain sprite.
    if (!camera) {
        Sprite::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!_visible)
        return;
    // A billboard hidden from this camera still goes on when it has children, since they are
    // placed by its turned matrix.
    const bool drawSelf = isVisitableByVisitingCamera();
    if (!drawSelf && _children.empty())
        return;
    // Has to run before the facing step, which reads _modelViewTransform for place and scale and
    // then overwrites it.
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    calculateBillboardTransform(camera->getNodeToWorldTransform());

    Director* director = Director::exists() ? Director::getInstance() : nullptr;
    if (director) {
        director->pushMatrix(Director::MatrixStackType::MODELVIEW);
        director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    }
    // The matrix was rewritten for this camera, so children are told it changed even when no node
    // moved.
    flags |= FLAGS_TRANSFORM_DIRTY | FLAGS_RENDER_AS_3D;

    if (!_children.empty()) {
        sortAllChildren();
        visitChildrenAround(renderer, flags, [&] {
            if (drawSelf)
                draw(renderer, _modelViewTransform, flags);
        });
    } else {
        // Needs no drawSelf test: without children, a hidden billboard has already returned above.
        draw(renderer, _modelViewTransform, flags);
    }

    if (director)
        director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

// Example: with an unrotated camera at (0, 0, 10) and the anchor at the origin, direction is (0,
// 0, -1), x is (1, 0, 0), y is (0, 1, 0) and the third column is +Z, towards the camera.
void BillBoard::calculateBillboardTransform(const Mat4& cameraWorld) {
    const Vec3 anchor(_anchorPointInPoints.x, _anchorPointInPoints.y, 0.0f);
    // Moving by the anchor puts the anchor's place in the translation column, making it the pivot;
    // the opposite move at the end restores the quad's origin.
    Mat4 local = _modelViewTransform;
    local.translate(anchor);
    const Vec3 place(local.m[12], local.m[13], local.m[14]);

    Vec3 direction;
    // The position mode aims along the line from the camera to the anchor, so it varies with
    // place; the plane mode takes the camera's forward axis, the same for every billboard.
    if (_mode == Mode::FACE_CAMERA_POSITION)
        Vec3::subtract(place, Vec3(cameraWorld.m[12], cameraWorld.m[13], cameraWorld.m[14]), &direction);
    else if (_mode == Mode::FACE_CAMERA_PLANE)
        cameraWorld.transformVector(0.0f, 0.0f, -1.0f, 0.0f, &direction);
    _modeDirty = false;
    // At the camera's own place there is no direction: face along the camera's z axis.
    if (direction.length() < 2e-37f)
        direction = Vec3(cameraWorld.m[8], cameraWorld.m[9], cameraWorld.m[10]);
    direction.normalize();

    Vec3 up;
    cameraWorld.transformVector(0.0f, 1.0f, 0.0f, 0.0f, &up);
    Vec3 x;
    Vec3::cross(direction, up, &x);
    x.normalize();
    // Derived again from x and direction, because the camera's up need not be perpendicular to the
    // line of sight.
    Vec3 y;
    Vec3::cross(x, direction, &y);
    y.normalize();

    // Column lengths give the scale without the rotation: a first column of (0, 2, 0) yields 2.
    const float scaleX = Vec3(local.m[0], local.m[1], local.m[2]).length();
    const float scaleY = Vec3(local.m[4], local.m[5], local.m[6]).length();
    const float scaleZ = Vec3(local.m[8], local.m[9], local.m[10]).length();

    Mat4 billboard;
    billboard.m[0] = x.x * scaleX;
    billboard.m[1] = x.y * scaleX;
    billboard.m[2] = x.z * scaleX;
    billboard.m[4] = y.x * scaleY;
    billboard.m[5] = y.y * scaleY;
    billboard.m[6] = y.z * scaleY;
    billboard.m[8] = -direction.x * scaleZ;
    billboard.m[9] = -direction.y * scaleZ;
    billboard.m[10] = -direction.z * scaleZ;
    billboard.m[12] = place.x;
    billboard.m[13] = place.y;
    billboard.m[14] = place.z;
    billboard.translate(-anchor.x, -anchor.y, 0.0f);

    _modelViewTransform = billboard;
    _billboardTransform = billboard;
    _cameraWorld = cameraWorld;
}

// The 3D flag is added here too, since a visit without a camera passes its flags on unchanged.
void BillBoard::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!_texture)
        return;
    // No culling: the quad turns after the bounds would have been taken.
    _trianglesCommand.init(0.0f, _texture.get(), _glProgramState, _blendFunc, _triangles, transform,
                           flags | FLAGS_RENDER_AS_3D);
    _trianglesCommand.setTransparent(true);
    _trianglesCommand.set3D(true);
    renderer->addCommand(&_trianglesCommand);
}

} // namespace gx
