/*
 * Derives the viewport, the projection and the eye distance from the window size in points,
 * converts points between UI and GL space, and keeps the matrix stacks behind both. setProjection
 * overwrites the tops of projection stack 0 and the model-view stack, then tells the GL cache and
 * the event listeners; convertToGL and convertToUI run the product of those tops backwards and
 * forwards. Calls by MatrixStackType reach only the first projection stack, calls by index reach
 * the others too. Tops are read unchecked, so the stacks must be filled before use, as
 * resetMatrixStack does, and the pops refuse to take a last matrix.
 */
#include "director/Director.h"

#include "base/Log.h"
#include "base/SizeCaps.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "platform/GLView.h"
#include "renderer/GLStateCache.h"

namespace gx {

namespace {

// tan(30 degrees) * 2: the height a 60 degree field of view spans at distance 1.
constexpr float kFieldOfViewHeightAtOne = 1.1547005f;

} // namespace

void Director::setProjection(Projection projection) {
    const Size size = _winSizeInPoints;
    // Without a size the aspect ratio below would divide by zero. _projection keeps its old value
    // then, and no event goes out.
    if (size.width == 0.0f || size.height == 0.0f)
        return;

    setViewport();

    switch (projection) {
    case Projection::_2D: {
        Mat4 orthoMatrix;
        // One unit is one point with the origin at the lower left, and depths from -1024 to 1024
        // stay visible.
        Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthoMatrix);
        loadMatrix(MatrixStackType::PROJECTION, orthoMatrix);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    case Projection::_3D: {
        const float zeye = getZEye();
        Mat4 perspective;
        Mat4 lookAt;
        // The far plane lies half a window height behind z = 0. For a height of 640 the eye is at
        // about 554 and the far plane about 874 away from it.
        Mat4::createPerspective(60, size.width / size.height, 10, zeye + size.height / 2, &perspective);
        const Vec3 eye(size.width / 2, size.height / 2, zeye);
        const Vec3 center(size.width / 2, size.height / 2, 0.0f);
        const Vec3 up(0.0f, 1.0f, 0.0f);
        Mat4::createLookAt(eye, center, up, &lookAt);
        loadMatrix(MatrixStackType::PROJECTION, perspective);
        // The camera is folded into the projection, so the model-view stack can start from
        // identity here just as in 2D.
        multiplyMatrix(MatrixStackType::PROJECTION, lookAt);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    default:
        // Custom: whoever listens for the projection event sets the matrices.
        break;
    }

    // Stored before the event, so a listener that asks the Director already finds the new
    // projection.
    _projection = projection;
    GL::notifyProjectionChanged();
    _eventDispatcher->dispatchEvent(_eventProjectionChanged.get());
}

// The distance at which a 60 degree view spans exactly the window height, so that z = 0 maps one
// unit to one point: 640 / 1.1547 is about 554.3.
float Director::getZEye() const {
    return _winSizeInPoints.height / kFieldOfViewHeightAtOne;
}

void Director::setViewport() {
    if (_openGLView)
        _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
}

Size Director::getWinSizeInPixels() const {
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const {
    return _openGLView ? _openGLView->getVisibleSize() : Size();
}

Vec2 Director::getVisibleOrigin() const {
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2();
}

void Director::setContentScaleFactor(float scaleFactor) {
    // Compared before the new value is stored. The statistics labels take their scale and spacing
    // from this factor, so a change makes them stale.
    if (scaleFactor != _contentScaleFactor && _stats)
        _stats->requestRebuild();
    _contentScaleFactor = scaleFactor;
}

// Goes from UI space, where y grows downwards, through clip space and back out by the inverse
// transform. In a 960 x 640 design the point (480, 160) becomes clip (0, 0.5).
Vec2 Director::convertToGL(const Vec2& point) const {
    if (!_openGLView) {
        log("Director::convertToGL: no GL view");
        return point;
    }
    Mat4 transform;
    Mat4::multiply(getProjectionMatrix(0), getMatrix(MatrixStackType::MODELVIEW), &transform);
    // The clip depth of the z = 0 plane: the point lands on it.
    const float zClip = transform.m[14] / transform.m[15];

    const Size glSize = _openGLView->getDesignResolutionSize();
    const Vec4 clipCoord(2.0f * point.x / glSize.width - 1.0f, 1.0f - 2.0f * point.y / glSize.height, zClip,
                         1);

    Vec4 glCoord;
    // Under a perspective the inverse yields a homogeneous point; x and y mean nothing until
    // divided by w.
    transform.getInversed().transformVector(clipCoord, &glCoord);
    return Vec2(glCoord.x / glCoord.w, glCoord.y / glCoord.w);
}

// The way back from convertToGL, for a point taken to lie on z = 0. Clip (0, 0.5) in a 960 x 640
// design gives (480, 160) again.
Vec2 Director::convertToUI(const Vec2& point) const {
    if (!_openGLView) {
        log("Director::convertToUI: no GL view");
        return point;
    }
    Mat4 transform;
    Mat4::multiply(getProjectionMatrix(0), getMatrix(MatrixStackType::MODELVIEW), &transform);

    Vec4 clipCoord;
    transform.transformVector(Vec4(point.x, point.y, 0.0f, 1.0f), &clipCoord);
    // The perspective divide; in the 2D projection w stays 1 and this changes nothing.
    const float factor = 1.0f / clipCoord.w;
    clipCoord.x *= factor;
    clipCoord.y *= factor;
    clipCoord.z *= factor;

    const Size glSize = _openGLView->getDesignResolutionSize();
    return Vec2(glSize.width * (clipCoord.x * 0.5f + 0.5f), glSize.height * (-clipCoord.y * 0.5f + 0.5f));
}

// Matrix stacks

const std::vector<Mat4>* Director::matrixStack(MatrixStackType type) const {
    switch (type) {
    case MatrixStackType::MODELVIEW:
        return &_modelViewMatrixStack;
    case MatrixStackType::PROJECTION:
        // Null when the list holds no stack. The callers that write skip their work then, and
        // getMatrix falls back to the model-view top.
        return _projectionMatrixStackList.empty() ? nullptr : &_projectionMatrixStackList[0];
    case MatrixStackType::TEXTURE:
        return &_textureMatrixStack;
    }
    return nullptr;
}

// Shares the lookup of the const overload; the cast is sound because this object is not const
// here.
std::vector<Mat4>* Director::matrixStack(MatrixStackType type) {
    return const_cast<std::vector<Mat4>*>(static_cast<const Director*>(this)->matrixStack(type));
}

void Director::pushMatrix(MatrixStackType type) {
    // Duplicates the top, so changes made until the matching pop leave the saved matrix alone.
    // Pushing a vector's own element is allowed even when the push reallocates.
    if (std::vector<Mat4>* stack = matrixStack(type))
        stack->push_back(stack->back());
}

void Director::pushMatrix(MatrixStackType type, const Mat4& mat) {
    if (std::vector<Mat4>* stack = matrixStack(type))
        stack->push_back(mat);
}

void Director::popMatrix(MatrixStackType type) {
    std::vector<Mat4>* stack = matrixStack(type);
    if (!stack)
        return;
    // Every reader takes the top: an empty stack would have none.
    if (stack->size() <= 1) {
        log("Director::popMatrix: refused to pop the last matrix of stack %d", static_cast<int>(type));
        return;
    }
    stack->pop_back();
}

void Director::loadIdentityMatrix(MatrixStackType type) {
    if (std::vector<Mat4>* stack = matrixStack(type))
        stack->back() = Mat4::IDENTITY;
}

void Director::loadMatrix(MatrixStackType type, const Mat4& mat) {
    if (std::vector<Mat4>* stack = matrixStack(type))
        stack->back() = mat;
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& mat) {
    // Changes the top in place, so the order of successive calls matters; push first if the old
    // matrix is needed again.
    if (std::vector<Mat4>* stack = matrixStack(type))
        stack->back().multiply(mat);
}

Mat4 Director::getMatrix(MatrixStackType type) const {
    const std::vector<Mat4>* stack = matrixStack(type);
    return stack ? stack->back() : _modelViewMatrixStack.back();
}

// Fills every stack with a single identity. Extra projection stacks are dropped too: only index 0
// exists afterwards.
void Director::resetMatrixStack() {
    _modelViewMatrixStack.assign(1, Mat4::IDENTITY);
    _projectionMatrixStackList.assign(1, std::vector<Mat4>(1, Mat4::IDENTITY));
    _textureMatrixStack.assign(1, Mat4::IDENTITY);
}

void Director::initProjectionMatrixStack(size_t stackCount) {
    // One stack a view drawn at once (two for a headset); a count from a script past any such
    // number would be allocated as asked.
    if (!withinCap("Director::initProjectionMatrixStack", "stacks", static_cast<double>(stackCount),
                   SizeCaps::kProjectionStacks))
        return;
    // Replaces the whole list, losing whatever was pushed before. A refused count leaves the old
    // stacks as they were.
    _projectionMatrixStackList.assign(stackCount, std::vector<Mat4>(1, Mat4::IDENTITY));
}

// The bounds check shared by the indexed calls that write; operation names the caller in the log.
// A negative index from a caller arrives as a huge size_t and is refused as well.
std::vector<Mat4>* Director::projectionStack(size_t index, const char* operation) {
    if (index >= _projectionMatrixStackList.size()) {
        log("Director::%s: no projection stack %zu (there are %zu)", operation, index,
            _projectionMatrixStackList.size());
        return nullptr;
    }
    return &_projectionMatrixStackList[index];
}

void Director::pushProjectionMatrix(size_t index) {
    if (std::vector<Mat4>* stack = projectionStack(index, "pushProjectionMatrix"))
        stack->push_back(stack->back());
}

void Director::popProjectionMatrix(size_t index) {
    std::vector<Mat4>* stack = projectionStack(index, "popProjectionMatrix");
    if (!stack)
        return;
    // Keeps the last matrix, since getProjectionMatrix and the next push read back() without
    // checking.
    if (stack->size() <= 1) {
        log("Director::popProjectionMatrix: refused to pop the last matrix of projection stack %zu", index);
        return;
    }
    stack->pop_back();
}

void Director::loadProjectionIdentityMatrix(size_t index) {
    if (std::vector<Mat4>* stack = projectionStack(index, "loadProjectionIdentityMatrix"))
        stack->back() = Mat4::IDENTITY;
}

void Director::loadProjectionMatrix(const Mat4& mat, size_t index) {
    if (std::vector<Mat4>* stack = projectionStack(index, "loadProjectionMatrix"))
        stack->back() = mat;
}

void Director::multiplyProjectionMatrix(const Mat4& mat, size_t index) {
    if (std::vector<Mat4>* stack = projectionStack(index, "multiplyProjectionMatrix"))
        stack->back().multiply(mat);
}

Mat4 Director::getProjectionMatrix(size_t index) const {
    // Checked here again because projectionStack is not const. Identity stands in for a missing
    // stack, so the point conversions still get a matrix to multiply.
    if (index >= _projectionMatrixStackList.size()) {
        log("Director::getProjectionMatrix: no projection stack %zu (there are %zu)", index,
            _projectionMatrixStackList.size());
        return Mat4::IDENTITY;
    }
    return _projectionMatrixStackList[index].back();
}

} // namespace gx
