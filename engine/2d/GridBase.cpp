/*
 * Sends a frame's drawing into a texture and then draws that texture back through a grid. The
 * initWithSize overloads all lead to the one taking a texture and an area, which sets up the
 * grabber, the shader and the mesh. For each frame beforeDraw must come before afterDraw: the
 * first saves the director's projection and starts the grab, the second ends it, restores the
 * projection and runs the blit steps that subclasses override.
 */
#include "2d/GridBase.h"

#include <GLES2/gl2.h>

#include <new>
#include <vector>

#include "3d/Camera.h"
#include "base/Log.h"
#include "base/SizeCaps.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Grabber.h"
#include "renderer/Texture2D.h"

namespace gx {

namespace {

// Rounds up: 640 gives 1024, 1024 stays and 0 gives 1. Past the highest power the shift leaves 0,
// which the loop tests for so that it ends.
unsigned nextPowerOfTwo(unsigned value) {
    unsigned power = 1;
    while (power < value && power != 0)
        power <<= 1;
    return power;
}

} // namespace

GridBase* GridBase::create(const Size& gridSize) {
    return createGrid<GridBase>(gridSize);
}

GridBase* GridBase::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return createGrid<GridBase>(gridSize, texture, flipped);
}

// Gives back the texture reference taken in initWithSize and the grabber created there.
GridBase::~GridBase() {
    if (_texture)
        _texture->release();
    if (_grabber)
        _grabber->release();
}

bool GridBase::initWithSize(const Size& gridSize) {
    return initWithSize(gridSize, Rect());
}

bool GridBase::sidesWithinCap(const char* call, const Size& gridSize) {
    return withinCap(call, "a grid's width", gridSize.width, SizeCaps::kGridSide) &&
           withinCap(call, "a grid's height", gridSize.height, SizeCaps::kGridSide);
}

bool GridBase::initWithSize(const Size& gridSize, const Rect& rect) {
    // Tested here as well as in the overload below, so a refused size costs no picture memory.
    if (!sidesWithinCap("GridBase::initWithSize", gridSize))
        return false;
    Director* director = Director::getInstance();
    const Size size = director->getWinSizeInPixels();
    // The texture covers the window, rounded up: 1136 x 640 pixels need 2048 x 1024, or 8388608
    // bytes of zeroed RGBA.
    const unsigned width = nextPowerOfTwo(static_cast<unsigned>(size.width));
    const unsigned height = nextPowerOfTwo(static_cast<unsigned>(size.height));

    std::vector<unsigned char> pixels;
    try {
        pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    } catch (const std::bad_alloc&) {
        log("GridBase: no memory for a %ux%u picture", width, height);
        return false;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr)
        return false;
    if (!texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), PixelFormat::RGBA8888,
                               static_cast<int>(width), static_cast<int>(height), size)) {
        log("GridBase: could not make a %ux%u texture", width, height);
        texture->release();
        return false;
    }
    // The texture keeps its pixel size as content size, so the mesh is given the window.
    const Rect area = rect.equals(Rect()) ? Rect(0, 0, size.width, size.height) : rect;
    const bool ok = initWithSize(gridSize, texture, false, area);
    // Drops the creating reference. The grid has retained its own by now; if it refused the size
    // first, this frees the texture.
    texture->release();
    return ok;
}

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped) {
    return initWithSize(gridSize, texture, flipped, Rect());
}

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
    if (!sidesWithinCap("GridBase::initWithSize", gridSize))
        return false;
    _active = false;
    _reuseGrid = 0;
    _gridSize = gridSize;
    // The new texture is retained before the old one is released, since both may be the same
    // object and its last reference could otherwise go.
    if (texture)
        texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
    _isTextureFlipped = flipped;
    // An empty area stands for the whole content of the texture.
    if (rect.equals(Rect())) {
        const Size& contentSize = _texture->getContentSizeInPixels();
        _gridRect = Rect(0, 0, contentSize.width, contentSize.height);
    } else {
        _gridRect = rect;
    }
    // The size of one cell in pixels: an area 480 wide with 12 columns gives 40.
    _step.x = _gridRect.size.width / _gridSize.width;
    _step.y = _gridRect.size.height / _gridSize.height;

    if (_grabber)
        _grabber->release();
    _grabber = new (std::nothrow) Grabber();
    if (_grabber == nullptr)
        return false;
    _grabber->grab(_texture);
    _shaderProgram = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture");
    // Must follow the area, step and flip settings, which the mesh is built from. The call is
    // virtual, so a subclass builds its own arrays.
    calculateVertexPoints();
    return true;
}

void GridBase::setActive(bool active) {
    _active = active;
    if (!active) {
        // Setting the current projection again replaces the matrices left by set2DProjection.
        Director* director = Director::getInstance();
        director->setProjection(director->getProjection());
    }
}

// An unchanged value returns early because the rebuild would throw away points an effect has
// moved.
void GridBase::setTextureFlipped(bool flipped) {
    if (_isTextureFlipped == flipped)
        return;
    _isTextureFlipped = flipped;
    calculateVertexPoints();
}

void GridBase::set2DProjection() {
    Director* director = Director::getInstance();
    const Size size = director->getWinSizeInPixels();
    director->loadIdentityMatrix(Director::MatrixStackType::PROJECTION);
    Mat4 orthoMatrix;
    // One unit is one pixel with the origin at the bottom left. The top matrices are overwritten,
    // not pushed, so afterDraw has to restore the projection.
    Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1, 1, &orthoMatrix);
    director->multiplyMatrix(Director::MatrixStackType::PROJECTION, orthoMatrix);
    director->loadIdentityMatrix(Director::MatrixStackType::MODELVIEW);
    GL::notifyProjectionChanged();
}

void GridBase::beforeDraw() {
    Director* director = Director::getInstance();
    // Saved before set2DProjection replaces the matrices; afterDraw reads it back.
    _directorProjection = director->getProjection();
    set2DProjection();
    const Size size = director->getWinSizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    _grabber->beforeRender(_texture);
}

void GridBase::afterDraw(Node*) {
    // The grab ends before its texture is bound as the source for the mesh.
    _grabber->afterRender(_texture);
    Director* director = Director::getInstance();
    // Restored before the blit, so the mesh is drawn with the director's projection and not the
    // flat one used for grabbing.
    director->setProjection(_directorProjection);
    director->setViewport();
    const experimental::Viewport& viewport = Camera::getDefaultViewport();
    glViewport(static_cast<GLint>(viewport._left), static_cast<GLint>(viewport._bottom),
               static_cast<GLsizei>(viewport._width), static_cast<GLsizei>(viewport._height));
    GL::bindTexture2D(_texture->getName());
    beforeBlit();
    blit();
    afterBlit();
}

} // namespace gx
