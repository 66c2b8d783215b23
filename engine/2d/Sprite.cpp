/*
 * Turns a texture, a rectangle within it and a size into coloured triangles and queues them for
 * drawing. The init methods and the texture and frame setters lead to setTexture, which settles
 * texture, blending and shader, and to setTextureRect, which stores the rectangle and rebuilds
 * positions and texture coordinates. The render mode decides what a change does: a plain quad or
 * nine-slice is rebuilt, a polygon mesh is edited in place, and a batched sprite is marked dirty
 * for its batch. _triangles points at the mesh in use, so colours are written through it and draw
 * hands it to the renderer.
 */
#include "2d/Sprite.h"

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/AnimationFrame.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "3d/Camera.h"
#include "base/Log.h"
#include "director/Director.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "io/MissingFile.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <new>
#include <utility>

namespace gx {

namespace {

const char* const kProgram = "ShaderPositionTextureColor_noMVP";
// Key under which setTexture caches the 2x2 image for sprites that have no texture; they share the
// one entry.
const char* const kEmptyTextureKey = "/gx_2x2_white_image";
// With the corners laid out tl, bl, tr, br, these are the triangles tl-bl-tr and br-tr-bl: they
// share the bl-tr edge and both run counter-clockwise. One array serves the quads of all sprites,
// so it must not be written to.
unsigned short kQuadIndices[6] = {0, 1, 2, 3, 2, 1};

float contentScale() {
    return Director::getInstance()->getContentScaleFactor();
}

TextureCache* textureCache() {
    return Director::getInstance()->getTextureCache();
}

// Takes over a sprite fresh from new: a failed init deletes it and gives null, a good one goes to
// the autorelease pool, so the caller must retain what it wants to keep.
Sprite* finish(Sprite* sprite, bool ok) {
    if (!ok) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

} // namespace

Sprite* Sprite::create() {
    auto* sprite = new (std::nothrow) Sprite();
    return finish(sprite, sprite->init());
}

Sprite* Sprite::create(const std::string& filename) {
    auto* sprite = new (std::nothrow) Sprite();
    return finish(sprite, sprite->initWithFile(filename));
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    auto* sprite = new (std::nothrow) Sprite();
    return finish(sprite, sprite->initWithFile(filename, rect));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* sprite = new (std::nothrow) Sprite();
    return finish(sprite, sprite->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* sprite = new (std::nothrow) Sprite();
    return finish(sprite, sprite->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame)
        return nullptr;
    auto* sprite = new (std::nothrow) Sprite();
    return finish(sprite, sprite->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    // A name for which the cache gives null ends as a null sprite, through the check in
    // createWithSpriteFrame.
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

Sprite::Sprite() {
    useQuadTriangles();
}

// Reads the four corners as an array that starts at tl, so they must lie next to one another in
// the quad. The pointers lead into this object, and have to be set again whenever another mesh has
// taken their place.
void Sprite::useQuadTriangles() {
    _triangles.verts = &_quad.tl;
    _triangles.indices = kQuadIndices;
    _triangles.vertCount = 4;
    _triangles.indexCount = 6;
}

Sprite::~Sprite() {
    _spriteFrame.reset();
    _texture.reset();
    stopWaiting();
}

bool Sprite::init() {
    // The null texture makes setTexture fall back to the shared transparent image, and the empty
    // rectangle gives the sprite no size.
    return initWithTexture(nullptr, Rect());
}

Size Sprite::sizeOfTexture(Texture2D* texture) const {
    if (!texture)
        return Size();
    // When the default texture is in use and a listed size is known, that size is reported, so a
    // rectangle made from it covers the listed image and not the default texture.
    if (texture->isDefaultTexture() && !_listedImageSize.equals(Size()))
        return _listedImageSize;
    return texture->getContentSize();
}

bool Sprite::initWithTexture(Texture2D* texture) {
    return initWithTexture(texture, Rect(Vec2(), sizeOfTexture(texture)), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    const bool result = Node::init();
    if (result) {
        _batchNode.reset();
        _recursiveDirty = false;
        setDirty(false);
        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedX = _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2();
        // Clears the colours along with the positions, which is why white is written to the
        // corners right after.
        _quad = V3F_C4B_T2F_Quad();
        _quad.tl.colors = _quad.bl.colors = _quad.tr.colors = _quad.br.colors = Color4B(255, 255, 255, 255);
        // The texture goes first: setTextureRect divides by its pixel size, and setTextureCoords
        // writes nothing when there is no texture.
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        setBatchNode(nullptr);
    }
    // Raised again after the reset above had cleared both flags, and also when Node::init failed.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty())
        return false;
    _fileName = filename;
    // 0 marks _fileName as an image path, 1 (initWithSpriteFrameName) as a sprite frame's name.
    // Both fields are set before the lookup and stay set if it fails.
    _fileType = 0;
    // Lives to the end of the method, so it spans the load and the checkMissing call.
    const MissingFile::AskedBy asker("Sprite");
    Texture2D* texture = textureCache()->addImage(filename);
    if (!texture)
        return false;
    checkMissing(texture, filename);
    return initWithTexture(texture, Rect(Vec2(), sizeOfTexture(texture)));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    if (filename.empty())
        return false;
    _fileName = filename;
    _fileType = 0;
    const MissingFile::AskedBy asker("Sprite");
    Texture2D* texture = textureCache()->addImage(filename);
    if (!texture)
        return false;
    checkMissing(texture, filename);
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    if (name.empty())
        return false;
    _fileName = name;
    _fileType = 1;
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame)
        return false;
    // This takes the trimmed rectangle as the whole size and resets the anchor to the middle;
    // setSpriteFrame then puts in the frame's original size, offset and anchor. In the opposite
    // order the reset would undo them.
    const bool result = initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated());
    setSpriteFrame(frame);
    return result;
}

void Sprite::setTexture(Texture2D* texture) {
    // A program state that is already there is kept; the default is looked up just for a sprite
    // without one.
    if (!_glProgramState)
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(kProgram, texture));
    if (!texture) {
        texture = textureCache()->getTextureForKey(kEmptyTextureKey);
        if (!texture) {
            // Fully transparent, whatever the key says.
            const unsigned char pixels[16] = {};
            auto* image = new (std::nothrow) Image();
            if (image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8))
                texture = textureCache()->addImage(image, kEmptyTextureKey);
            // Drops the reference that came with new, whether or not the pixels were accepted.
            image->release();
        }
    }
    // Blending is worked out when the texture changes, so a blend function set by hand survives a
    // call with the same texture. In batch mode the sprite's own texture and blending stay as they
    // are.
    if (_renderMode != RenderMode::QUAD_BATCHNODE && _texture != texture) {
        _texture.reset(texture);
        updateBlendFunc();
    }
    updateShader();
    EffectBase::setTexture(texture);
}

void Sprite::setTexture(const std::string& filename) {
    const MissingFile::AskedBy asker("Sprite");
    Texture2D* texture = textureCache()->addImage(filename);
    if (texture)
        checkMissing(texture, filename);
    // After a failed load this passes null: the sprite gets the transparent image and, since
    // sizeOfTexture gives zero for null, an empty rectangle.
    setTexture(texture);
    // An offset left by an earlier sprite frame would shift the new image; it is cleared first
    // because setTextureRect reads it while placing the corners.
    _unflippedOffsetPositionFromCenter = Vec2();
    setTextureRect(Rect(Vec2(), sizeOfTexture(texture)));
}

// Chooses in this order: the default program without a texture, the plain one when the edge effect
// is dropped, otherwise the one updateEffectProgram passes to the lambda. It reads _texture, so
// setTexture calls it after the swap.
void Sprite::updateShader() {
    _edgeDropped = dropsEdgeEffect();
    if (!_texture)
        setGLProgram(GLProgramCache::getInstance()->getGLProgram(kProgram));
    else if (_edgeDropped)
        usePlainProgram();
    else
        updateEffectProgram([this](GLProgram* program) { setGLProgram(program); });
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    // The base version on purpose: Sprite::setContentSize would rebuild the geometry from the old
    // rectangle, or return early on an equal size.
    Node::setContentSize(untrimmedSize);
    // Content and original size are now equal, so a plain quad's stretch factor goes back to 1 for
    // a non-empty size, and a size set earlier through setContentSize is lost.
    _originalContentSize = untrimmedSize;
    setVertexRect(rect);
    refreshStretchFactor();
    rebuildGeometry();
}

void Sprite::setContentSize(const Size& size) {
    if (size.equals(_contentSize))
        return;
    // _originalContentSize is left alone: the ratio between the two sizes is what
    // refreshStretchFactor turns into the stretch.
    Node::setContentSize(size);
    refreshStretchFactor();
    rebuildGeometry();
}

void Sprite::setStretchEnabled(bool enabled) {
    if (_stretchEnabled == enabled)
        return;
    _stretchEnabled = enabled;
    // Makes the whole image the centre again, so borders chosen before have to be set anew after
    // stretching is turned back on.
    if (!enabled)
        setCenterRectNormalized(Rect(0, 0, 1, 1));
    refreshStretchFactor();
    rebuildGeometry();
}

void Sprite::refreshStretchFactor() {
    if (_renderMode == RenderMode::SLICE9)
        refreshSliceStretchFactor();
    // Polygon and batched sprites leave here with the factor they had.
    if (_renderMode != RenderMode::QUAD)
        return;
    // A comparison with NaN is false, so the 0/0 of an empty sprite becomes 0, as a negative ratio
    // does. A content width of 200 over an original 100 gives 2.
    auto positive = [](float v) { return v > 0.0f ? v : 0.0f; };
    _stretchFactor = Vec2(positive(_contentSize.width / _originalContentSize.width),
                          positive(_contentSize.height / _originalContentSize.height));
}

void Sprite::rebuildGeometry() {
    // The mesh brings its own vertices, so a new size or rectangle does not move them.
    if (_renderMode == RenderMode::POLYGON)
        return;
    if (_renderMode == RenderMode::SLICE9) {
        rebuildSliceGeometry();
        return;
    }
    Rect vertexRect;
    // With an original width of 100, a rectangle trimmed to 80 and a content width of 200, the
    // factor 2 makes the quad 160 wide. Without stretching, an untrimmed image 100 wide keeps its
    // width and starts at (200 - 100) / 2 = 50.
    if (_stretchEnabled)
        vertexRect = Rect(0, 0, _rect.size.width * _stretchFactor.x, _rect.size.height * _stretchFactor.y);
    else
        vertexRect = Rect((_contentSize.width - _originalContentSize.width) / 2,
                          (_contentSize.height - _originalContentSize.height) / 2, _rect.size.width,
                          _rect.size.height);
    setTextureCoords(_rect, &_quad);
    setVertexCoords(vertexRect, &_quad);
    useQuadTriangles();
}

void Sprite::setTextureCoords(const Rect& rectInPoints, V3F_C4B_T2F_Quad* quad) {
    Texture2D* texture = quadTexture();
    if (!texture)
        return;
    // The rectangle comes in points and the texture is measured in pixels: at a scale of 2, x = 10
    // is pixel 20.
    const float f = contentScale();
    const Rect rect(rectInPoints.origin.x * f, rectInPoints.origin.y * f, rectInPoints.size.width * f,
                    rectInPoints.size.height * f);
    const float w = float(texture->getPixelsWide());
    const float h = float(texture->getPixelsHigh());
    float left, right, top, bottom;
    if (_rectRotated) {
        // The image lies on its side in the texture, so its height runs along x and its width
        // along y. A 30 x 40 rectangle at (10, 20) in a 100 x 100 texture at scale 1 gives left
        // 0.1, right 0.5, top 0.2, bottom 0.5.
        left = rect.origin.x / w;
        right = (rect.origin.x + rect.size.height) / w;
        top = rect.origin.y / h;
        bottom = (rect.origin.y + rect.size.width) / h;
        // Turned like this, the texture's x axis is the sprite's vertical one, so a vertical flip
        // swaps left and right and a horizontal flip swaps top and bottom.
        if (_flippedY)
            std::swap(left, right);
        if (_flippedX)
            std::swap(top, bottom);
    } else {
        left = rect.origin.x / w;
        right = (rect.origin.x + rect.size.width) / w;
        top = rect.origin.y / h;
        bottom = (rect.origin.y + rect.size.height) / h;
        if (_flippedX)
            std::swap(left, right);
        if (_flippedY)
            std::swap(top, bottom);
    }
    const Rect& actual = texture->getActualTextureRect();
    if (!actual.equals(Rect())) {
        // Replaces the divisor w by the actual width in pixels: with w = 100, an actual width of
        // 128 and a scale of 1, a right edge of 1.0 becomes 0.78125. An empty actual rectangle
        // means there is nothing to correct.
        const float sx = w / (actual.size.width * f);
        const float sy = h / (actual.size.height * f);
        left *= sx;
        right *= sx;
        top *= sy;
        bottom *= sy;
    }
    if (_rectRotated) {
        // Undoes the turn: going down the sprite's left side, from tl to bl, moves from right to
        // left in the texture.
        quad->tl.texCoords = Tex2F(right, top);
        quad->bl.texCoords = Tex2F(left, top);
        quad->tr.texCoords = Tex2F(right, bottom);
        quad->br.texCoords = Tex2F(left, bottom);
    } else {
        quad->tl.texCoords = Tex2F(left, top);
        quad->bl.texCoords = Tex2F(left, bottom);
        quad->tr.texCoords = Tex2F(right, top);
        quad->br.texCoords = Tex2F(right, bottom);
    }
}

void Sprite::setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* quad) {
    // The frame's offset is measured from the centre and changes sign with a flip; half the
    // trimmed width turns it into a left margin. Original 100, rectangle 80 and offset 5 give 5 +
    // 10 = 15, and flipped -5 + 10 = 5, so the two margins trade places.
    _offsetPosition.x = (_flippedX ? -1.0f : 1.0f) * _unflippedOffsetPositionFromCenter.x +
                        (_originalContentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = (_flippedY ? -1.0f : 1.0f) * _unflippedOffsetPositionFromCenter.y +
                        (_originalContentSize.height - _rect.size.height) / 2;
    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        setDirty(true); // the batch transform places the quad
        return;
    }
    // The margins grow with the image: a left margin of 15 at factor 2 becomes 30.
    if (_renderMode == RenderMode::QUAD) {
        _offsetPosition.x *= _stretchFactor.x;
        _offsetPosition.y *= _stretchFactor.y;
    }
    const float x1 = _offsetPosition.x + rect.origin.x;
    const float y1 = _offsetPosition.y + rect.origin.y;
    const float x2 = x1 + rect.size.width;
    const float y2 = y1 + rect.size.height;
    quad->tl.vertices = Vec3(x1, y2, 0);
    quad->bl.vertices = Vec3(x1, y1, 0);
    quad->tr.vertices = Vec3(x2, y2, 0);
    quad->br.vertices = Vec3(x2, y1, 0);
}

void Sprite::setSpriteFrame(const std::string& name) {
    if (name.empty())
        return;
    // A name for which the cache gives null leaves the sprite as it is.
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame)
        return;
    if (_spriteFrame != frame)
        _spriteFrame.reset(frame);
    // Stored ahead of setTextureRect, which places the corners with it.
    _unflippedOffsetPositionFromCenter = frame->getOffset();
    Texture2D* texture = frame->getTexture();
    // Skipped for frames on the same texture, which spares an animation within one sheet the
    // blending and shader work.
    if (texture != _texture.get())
        setTexture(texture);
    _rectRotated = frame->isRotated();
    setTextureRect(frame->getRect(), _rectRotated, frame->getOriginalSize());
    if (frame->hasPolygonInfo()) {
        _polygonInfo = frame->getPolygonInfo();
        // The mode is switched before the flips below, because flipX and flipY choose their branch
        // by it.
        _renderMode = RenderMode::POLYGON;
        usePolygonMesh();
        // The flags are already set, so setFlippedX would return early; flipX is called directly
        // to mirror the newly taken mesh. Its vertices need the sprite's colour too, hence
        // updateColor afterwards.
        if (_flippedX)
            flipX();
        if (_flippedY)
            flipY();
        updateColor();
    }
    // A frame without an anchor point leaves the sprite's current one in place.
    if (frame->hasAnchorPoint())
        setAnchorPoint(frame->getAnchorPoint());
    if (frame->hasCenterRect())
        setCenterRect(frame->getCenterRect());
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t index) {
    if (animationName.empty())
        return;
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (!animation) {
        log("Sprite: no animation named '%s'", animationName.c_str());
        return;
    }
    // Like an unknown animation, an index out of range is logged and the sprite keeps what it
    // shows. With three frames, 0 to 2 are accepted.
    if (index < 0 || index >= animation->getFrames().size()) {
        log("Sprite: animation '%s' has no frame %zd", animationName.c_str(), index);
        return;
    }
    setSpriteFrame(animation->getFrames().at(index)->getSpriteFrame());
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (_spriteFrame)
        return _spriteFrame.get();
    // No frame was set, so one is described from the current state, in pixels: at scale 2, a
    // rectangle 50 points wide becomes 100. The sprite does not store the result.
    const float f = contentScale();
    const Rect pixels(_rect.origin.x * f, _rect.origin.y * f, _rect.size.width * f, _rect.size.height * f);
    return SpriteFrame::createWithTexture(
        _texture.get(), pixels, _rectRotated, _unflippedOffsetPositionFromCenter * f,
        Size(_originalContentSize.width * f, _originalContentSize.height * f));
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    Texture2D* texture = frame->getTexture();
    // Compares values, not frame objects: another frame with the same rectangle, offset and GL
    // texture name counts as displayed. A texture missing on either side gives false; the frame
    // itself must not be null.
    return frame->getRect().equals(_rect) && texture && _texture &&
           texture->getName() == _texture->getName() &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

void Sprite::setFlippedX(bool flippedX) {
    if (_flippedX == flippedX)
        return;
    _flippedX = flippedX;
    flipX();
}

void Sprite::setFlippedY(bool flippedY) {
    if (_flippedY == flippedY)
        return;
    _flippedY = flippedY;
    flipY();
}

// Expects _flippedX to hold the new value, since rebuildGeometry reads it. Polygons need their own
// branch because rebuildGeometry returns at once for them.
void Sprite::flipX() {
    if (_renderMode == RenderMode::QUAD_BATCHNODE)
        setDirty(true);
    else if (_renderMode == RenderMode::POLYGON)
        flipPolygon(true);
    else
        rebuildGeometry();
}

void Sprite::flipY() {
    if (_renderMode == RenderMode::QUAD_BATCHNODE)
        setDirty(true);
    else if (_renderMode == RenderMode::POLYGON)
        flipPolygon(false);
    else
        rebuildGeometry();
}

void Sprite::updateColor() {
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Premultiplies the colour, dropping fractions: red 200 at opacity 128 becomes 200 * 128 / 255
    // = 100.
    if (_opacityModifyRGB) {
        color.r = static_cast<std::uint8_t>(color.r * _displayedOpacity / 255.0f);
        color.g = static_cast<std::uint8_t>(color.g * _displayedOpacity / 255.0f);
        color.b = static_cast<std::uint8_t>(color.b * _displayedOpacity / 255.0f);
    }
    _quad.tl.colors = _quad.bl.colors = _quad.tr.colors = _quad.br.colors = color;
    // Reaches the mesh in use when that is not the quad; for a plain quad it writes the same four
    // corners again. The quad is coloured either way and is ready when the sprite returns to it.
    for (int i = 0; i < _triangles.vertCount; ++i)
        _triangles.verts[i].colors = color;
    if (_renderMode == RenderMode::QUAD_BATCHNODE)
        updateBatchColor();
}

void Sprite::setOpacityModifyRGB(bool modify) {
    if (_opacityModifyRGB == modify)
        return;
    _opacityModifyRGB = modify;
    updateColor();
}

void Sprite::updateBlendFunc() {
    // Blend function and colour must agree: premultiplied blending expects colours already scaled
    // by opacity, while the other kind scales them itself. Mixed up, opacity would count twice or
    // not reach the colour. No texture counts as not premultiplied.
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

std::string Sprite::getDescription() const {
    char text[96];
    std::snprintf(text, sizeof(text), "<Sprite | Tag = %d, TextureID = %d>", _tag,
                  quadTexture() ? int(quadTexture()->getName()) : 0);
    return text;
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!_texture)
        return;
    // The last visibility answer is reused when the default camera visits with neither the
    // sprite's transform nor the view projection changed. Other cameras test again, because
    // _insideBounds holds one answer for all passes.
    Camera* camera = Camera::getVisitingCamera();
    if (!camera) {
        _insideBounds = true;
    } else if (!(camera == Camera::getDefaultCamera() && !(flags & FLAGS_TRANSFORM_DIRTY) &&
                 !camera->isViewProjectionUpdated())) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds)
        return;
    // Both calls come before init, so the command takes _triangles and the program state as they
    // leave them.
    prepareEffectGeometry();
    updateEffectCallback();
    _trianglesCommand.init(_globalZOrder, _texture.get(), _glProgramState, _blendFunc, _triangles, transform,
                           flags);
    // The queue gets the address of a member, so the sprite must outlive the drawing of it. A
    // second camera pass fills the same command again, which works because Scene::render draws the
    // queue after each visit.
    renderer->addCommand(&_trianglesCommand);
}

} // namespace gx
