/*
 * Draws nodes into a texture through an off-screen frame buffer and shows that texture with a
 * sprite. The work happens at two times: begin, the clears and end push matrices and queue
 * commands while the scene is visited, and onBegin, onClear and onEnd do the GL work when the
 * renderer reaches those commands. The commands go to a group queue of the node's own, so a begin
 * has to be closed by an end, which pops the group and both matrices again. A shared list of
 * textures with open begins lets endLeftOpen close what was left without an end. Initialisation
 * must have succeeded before any of this is used.
 */
#include "2d/RenderTexture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <new>
#include <vector>

#include "2d/Sprite.h"
#include "3d/Camera.h"
#include "base/Log.h"
#include "base/SizeCaps.h"
#include "base/Utils.h"
#include "director/Director.h"
#include "renderer/BlendFunc.h"
#include "renderer/Configuration.h"
#include "renderer/Renderer.h"

namespace gx {

namespace {

bool s_textureCopyForced = false;
bool s_failureForced = false;

// The textures with begins not ended yet, in the order they were first begun. Never
// destroyed: a texture left in it at exit must not reach GL after the context went.
std::vector<RefPtr<RenderTexture>>& leftOpen() {
    static auto* textures = new std::vector<RefPtr<RenderTexture>>();
    return *textures;
}

} // namespace

RenderTexture* RenderTexture::create(int w, int h) {
    return create(w, h, Texture2D::PixelFormat::RGBA8888, 0);
}

RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format) {
    return create(w, h, format, 0);
}

// A node whose initialisation fails is deleted here and the caller gets null. One that succeeds is
// autoreleased, so a caller that wants to keep it must retain it.
RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format,
                                     unsigned depthStencilFormat) {
    auto* texture = new (std::nothrow) RenderTexture();
    if (texture && texture->initWithWidthAndHeight(w, h, format, depthStencilFormat)) {
        texture->autorelease();
        return texture;
    }
    delete texture;
    return nullptr;
}

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture() {
    // Its saves were run (the list forgets it at the frame's end) or go with it.
    auto& pending = pendingSaves();
    // The list holds plain pointers that keep nothing alive, so an entry left behind would point
    // at a destroyed node.
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    releaseGLObjects();
}

void RenderTexture::setTextureCopyForced(bool forced) {
    s_textureCopyForced = forced;
}

void RenderTexture::setFailureForced(bool forced) {
    s_failureForced = forced;
}

// The names are set back to 0 so that a second call does nothing: a failed initialisation calls
// this, and the destructor calls it again. The textures are not deleted here, as their RefPtrs let
// go of them.
void RenderTexture::releaseGLObjects() {
    if (_fbo != 0)
        glDeleteFramebuffers(1, &_fbo);
    if (_depthRenderBuffer != 0)
        glDeleteRenderbuffers(1, &_depthRenderBuffer);
    _fbo = 0;
    _depthRenderBuffer = 0;
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format) {
    return initWithWidthAndHeight(w, h, format, 0);
}

// Builds in the order of dependence: the size checks, the texture, the optional copy, the frame
// buffer they are attached to, then the sprite that shows the result. A failure after the frame
// buffer exists releases the GL objects and drops the texture before false is returned.
bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format,
                                           unsigned depthStencilFormat) {
    if (s_failureForced) {
        log("RenderTexture: failure forced");
        return false;
    }
    Director* director = Director::getInstance();
    // Points become pixels by this factor: 100 points at a scale of 2 are 200 pixels. The product
    // is held against the cap as a double, before the casts to int below, because casting a float
    // outside int's range is undefined.
    const float scale = director->getContentScaleFactor();
    // The sides in pixels, at a content scale a script may have set.
    if (!withinCap("RenderTexture", "a width in pixels", static_cast<double>(w) * scale,
                   SizeCaps::kTextureSide) ||
        !withinCap("RenderTexture", "a height in pixels", static_cast<double>(h) * scale,
                   SizeCaps::kTextureSide))
        return false;
    _rtTextureRect = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
    _fullRect = _rtTextureRect;
    _pixelsWide = static_cast<int>(static_cast<float>(w) * scale);
    _pixelsHigh = static_cast<int>(static_cast<float>(h) * scale);
    _fullviewPort = Rect(0, 0, static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh));
    // The casts cut off fractions, so a positive size can still end up empty: 1 point at a scale
    // of 0.5 gives 0 pixels and is refused here.
    if (_pixelsWide <= 0 || _pixelsHigh <= 0) {
        log("RenderTexture: %d x %d pixels cannot be drawn into", _pixelsWide, _pixelsHigh);
        return false;
    }

    GLint oldFBO = 0;
    // Remembered so that the caller's frame buffer can be bound again once this one is set up.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    _oldFBO = oldFBO;

    int powW = _pixelsWide;
    int powH = _pixelsHigh;
    // Without support for other sizes the texture grows to powers of two: 300 x 200 pixels of
    // content get a 512 x 256 texture. _pixelsWide and _pixelsHigh stay 300 and 200, and the
    // sprite below is cut to that part.
    if (!Configuration::getInstance()->supportsNPOT()) {
        powW = gxNextPOT(_pixelsWide);
        powH = gxNextPOT(_pixelsHigh);
    }

    std::vector<unsigned char> zeros;
    try {
        // The texture starts out as zeros. Four bytes are taken for a pixel whatever the format,
        // so 512 x 256 needs 524288 bytes; the multiplication is done in size_t to keep large
        // sides from overflowing an int.
        zeros.assign(static_cast<std::size_t>(powW) * static_cast<std::size_t>(powH) * 4, 0);
    } catch (const std::bad_alloc&) {
        log("RenderTexture: no memory for a %d x %d texture", powW, powH);
        return false;
    }

    _pixelFormat = format;
    _texture = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
    if (!_texture ||
        !_texture->initWithData(zeros.data(), static_cast<ssize_t>(zeros.size()), format, powW, powH,
                                Size(static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh)))) {
        log("RenderTexture: could not make a %d x %d texture", powW, powH);
        _texture = nullptr;
        return false;
    }

    GLint oldRenderBuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderBuffer);
    _textureCopy = nullptr;
    // The copy gets the same size and format as the texture, because clearTextureCopy puts it in
    // the texture's place on the same frame buffer, next to the same depth buffer.
    if (s_textureCopyForced || Configuration::getInstance()->checkForGLExtension("GL_QCOM")) {
        _textureCopy = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
        if (!_textureCopy || !_textureCopy->initWithData(
                                 zeros.data(), static_cast<ssize_t>(zeros.size()), format, powW, powH,
                                 Size(static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh)))) {
            log("RenderTexture: could not make the %d x %d texture copy", powW, powH);
            _textureCopy = nullptr;
            _texture = nullptr;
            return false;
        }
    }

    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &_depthRenderBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthRenderBuffer);
        // The storage takes the texture's full size and not the content's: in OpenGL ES 2.0 a
        // frame buffer whose attachments differ in size is incomplete.
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, powW, powH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
        // The packed format keeps depth and stencil in one render buffer, which has to be attached
        // at both points to serve as both.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      _depthRenderBuffer);
    }
    // A buffer the driver cannot draw into would fail silently at every frame.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The old bindings return before the status is judged, so success and failure leave the
    // caller's GL bindings alike.
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderBuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("RenderTexture: the frame buffer is incomplete (0x%04x)", status);
        releaseGLObjects();
        _texture = nullptr;
        return false;
    }

    _texture->setAntiAliasTexParameters();
    if (_textureCopy)
        _textureCopy->setAntiAliasTexParameters();

    // The sprite's rectangle is in points, so the pixels are divided by the scale again: 300
    // pixels at a scale of 2 show as 150 points. The cut keeps the unused border of an enlarged
    // texture off the screen.
    Sprite* sprite =
        powW == _pixelsWide && powH == _pixelsHigh
            ? Sprite::createWithTexture(_texture.get())
            : Sprite::createWithTexture(_texture.get(), Rect(0, 0, static_cast<float>(_pixelsWide) / scale,
                                                             static_cast<float>(_pixelsHigh) / scale));
    // A sprite refused as the texture's part (past the tree's depth cap) leaves nothing to draw.
    if (!sprite || !setSprite(sprite)) {
        releaseGLObjects();
        _texture = nullptr;
        return false;
    }
    // GL's rows run bottom up.
    sprite->setFlippedY(true);
    // The texture's colours are taken as already multiplied by their alpha. The sprite's opacity
    // must then scale the colour as well, which the next call asks for; otherwise a fading sprite
    // would stay too bright.
    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    sprite->setOpacityModifyRGB(true);

    _autoDraw = false;
    // The sprite is now both a child and _sprite. visit reaches it through _sprite, and draw
    // leaves it out of its walk over the children.
    addChild(sprite);
    return true;
}

bool RenderTexture::setSprite(Sprite* sprite) {
    if (holdWouldCloseLoop(this, sprite)) {
        log("RenderTexture::setSprite: the sprite holds the render texture, a cycle");
        return false;
    }
    if (!mayHoldPart(sprite, "RenderTexture::setSprite"))
        return false;
    // The old sprite's visit may have queued its command: kept until the render.
    keepForDrawing(_sprite.get());
    _sprite.reset(sprite);
    return true;
}

// setSprite does not touch the child list, so the sprite may be held without being a child. It is
// listed here in its own right for that case.
void RenderTexture::listHolds(std::vector<const Ref*>& holds) const {
    Node::listHolds(holds);
    if (_sprite)
        holds.push_back(_sprite.get());
}

// Takes effect when onBegin next runs, which works out the GL viewport from these values. Only the
// origin of _rtTextureRect changes; its size stays as initialised.
void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport) {
    _rtTextureRect.origin = rtBegin;
    _fullRect = fullRect;
    _fullviewPort = fullViewport;
}

// With a window 800 pixels wide and a texture of 200 the ratio is 4, the bounds are -0.25 and
// 0.25, and the resulting matrix scales x by 4. What took up 200 pixels of the window is thus
// stretched over the full width, which the viewport then maps onto the texture.
void RenderTexture::fitProjectionToTexture() {
    Director* director = Director::getInstance();
    director->setProjection(director->getProjection());
    const Size window = director->getWinSizeInPixels();
    const float widthRatio = window.width / static_cast<float>(_pixelsWide);
    const float heightRatio = window.height / static_cast<float>(_pixelsHigh);
    Mat4 orthoMatrix;
    Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                      1.0f / heightRatio, -1, 1, &orthoMatrix);
    director->multiplyMatrix(Director::MatrixStackType::PROJECTION, orthoMatrix);
}

// Runs while the scene is visited and binds no frame buffer yet. The matrices pushed here are what
// the nodes visited before end see on the director's stacks; closeBegin pops them.
void RenderTexture::begin() {
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::PROJECTION);
    // Captured before the projection is fitted, because onBegin loads this matrix at render time
    // and does the fitting itself.
    _projectionMatrix = director->getMatrix(Director::MatrixStackType::PROJECTION);
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    _transformMatrix = director->getMatrix(Director::MatrixStackType::MODELVIEW);
    if (!_keepMatrix)
        fitProjectionToTexture();

    Renderer* renderer = director->getRenderer();
    // Two begins at the same render count share one queued group and push the same queue. The
    // group command is added before pushGroup, so it lands in the surrounding queue and not in the
    // one it is meant to draw.
    if (_groupQueuedFor != renderer->getRenderCount()) {
        _groupCommand.init(_globalZOrder);
        renderer->addCommand(&_groupCommand);
        _groupQueuedFor = renderer->getRenderCount();
    }
    renderer->pushGroup(_groupCommand.getRenderQueueID());
    // Only the outermost open begin enters the texture in the list; closeBegin takes it out when
    // the count is back at 0.
    if (_openBegins++ == 0)
        leftOpen().emplace_back(this);

    _beginCommand.init(_globalZOrder);
    _beginCommand.func = [this] { onBegin(); };
    renderer->addCommand(&_beginCommand);
    // The queued commands are members: the texture lives until they are drawn, even when a
    // script drops it right after drawing into it, between frames too.
    keepForDrawing(this);
}

// Runs when the renderer reaches the begin command. The director's matrices may have changed since
// begin, so the current ones are saved for onEnd and the ones captured by begin are loaded.
void RenderTexture::onBegin() {
    Director* director = Director::getInstance();
    _oldProjMatrix = director->getMatrix(Director::MatrixStackType::PROJECTION);
    director->loadMatrix(Director::MatrixStackType::PROJECTION, _projectionMatrix);
    _oldTransMatrix = director->getMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _transformMatrix);
    if (!_keepMatrix)
        fitProjectionToTexture();

    const Size viewport = _fullviewPort.size;
    // With the rectangles from initialisation both origins are 0 and the viewport starts at 0, 0.
    // With a virtual viewport, say a full rectangle at x 0 and 400 wide, a full viewport 800 wide
    // and rtBegin at x 100, the result is (0 - 100) * (800 / 400) = -200: the viewport moves left
    // until x 100 meets the texture's left edge.
    const Vec2 origin(
        (_fullRect.origin.x - _rtTextureRect.origin.x) * (viewport.width / _fullRect.size.width),
        (_fullRect.origin.y - _rtTextureRect.origin.y) * (viewport.height / _fullRect.size.height));
    glViewport(static_cast<GLint>(origin.x), static_cast<GLint>(origin.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));

    GLint oldFBO = 0;
    // Read anew at each drawn begin, as another frame buffer may be bound by now than at
    // initialisation; onEnd goes back to this one.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    _oldFBO = oldFBO;
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    _framebufferBound = true;
    clearTextureCopy();
}

void RenderTexture::clearTextureCopy() {
    if (!_textureCopy || !_texture)
        return;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
    // The frame buffer's depth attachment stays in place while the colour textures are swapped, so
    // this clear reaches the texture's own depth buffer too. The clear values are whatever GL
    // currently holds.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
}

void RenderTexture::end() {
    // Going on without an open begin would pop a group and matrices that this texture did not
    // push.
    if (_openBegins == 0) {
        log("RenderTexture::end: there is no begin to end");
        return;
    }
    closeBegin(true);
}

// Undoes one begin, whether or not its end is still to be drawn: the group and matrix pops happen
// on both paths, so the stacks stay balanced.
void RenderTexture::closeBegin(bool queueEnd) {
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    if (queueEnd) {
        _endCommand.init(_globalZOrder);
        _endCommand.func = [this] { onEnd(); };
        // Added while the texture's group is still the current one, so the end command follows the
        // drawing in the same queue. After popGroup it would go to the surrounding queue.
        renderer->addCommand(&_endCommand);
        keepForDrawing(this);
    } else if (_framebufferBound) {
        // Its begin was drawn and its end never came: every frame after would draw here.
        onEnd();
    }
    renderer->popGroup();
    director->popMatrix(Director::MatrixStackType::PROJECTION);
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
    if (--_openBegins == 0) {
        auto& open = leftOpen();
        const auto at = std::find(open.begin(), open.end(), this);
        // When endLeftOpen is the caller, the list has been emptied beforehand and finding nothing
        // is normal.
        if (at != open.end())
            open.erase(at);
    }
}

void RenderTexture::endLeftOpen(bool renderFollows) {
    // Taken whole: closing takes each out of the list.
    std::vector<RefPtr<RenderTexture>> open;
    open.swap(leftOpen());
    // Last begun first, as the groups were pushed.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        RenderTexture* texture = it->get();
        log("RenderTexture: %d begin(s) left without end %s", texture->_openBegins,
            renderFollows ? "are ended before the frame draws" : "are closed; nothing of them is drawn");
        // A texture may have several begins open. Each pass closes one and lowers the count, so
        // the loop stops at 0.
        while (texture->_openBegins > 0)
            texture->closeBegin(renderFollows);
        // The list may have held its last reference (a script retained, began and released
        // it), while the renderer still holds its begin and end commands.
        keepForDrawing(texture);
    }
}

// Normally run by the queued end command, but closeBegin calls it directly when the begin was
// drawn and no render is left for its end.
void RenderTexture::onEnd() {
    _framebufferBound = false;
    Director* director = Director::getInstance();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    director->setViewport();
    // onBegin does not save the viewport it replaces, so the default camera's is set here whatever
    // was in force before.
    const experimental::Viewport& viewport = Camera::getDefaultViewport();
    glViewport(static_cast<GLint>(viewport._left), static_cast<GLint>(viewport._bottom),
               static_cast<GLsizei>(viewport._width), static_cast<GLsizei>(viewport._height));
    // These are the matrices onBegin found at render time, not those begin captured while the
    // scene was visited.
    director->loadMatrix(Director::MatrixStackType::PROJECTION, _oldProjMatrix);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _oldTransMatrix);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // The shorter overloads pass a depth or stencil value they have no use for; the flags decide
    // what is cleared, so here depth and stencil stay untouched.
    beginWithClear(r, g, b, a, 0.0f, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   unsigned flags) {
    // The values are also kept as the node's clear settings, so auto draw clears with them from
    // then on. That includes the flags: after a plain clear, auto draw clears the colour alone.
    _clearColor = Color4F(r, g, b, a);
    _clearDepth = depthValue;
    _clearStencil = stencilValue;
    _clearFlags = flags;
    // Comes before the clear command is queued, so that the clear follows the bind in the
    // texture's queue and does not hit the frame buffer bound before.
    begin();
    // The values travel with the command: a later call in the same frame must not change them.
    const Color4F color = _clearColor;
    _beginWithClearCommand.init(_globalZOrder);
    _beginWithClearCommand.func = [this, color, depthValue, stencilValue, flags] {
        onClear(color, depthValue, stencilValue, flags);
    };
    Director::getInstance()->getRenderer()->addCommand(&_beginWithClearCommand);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

// Touches just the buffers named in flags and puts back each piece of GL state it changes, so
// drawing that follows sees the clear values and depth mask as they were.
void RenderTexture::onClear(const Color4F& color, float depth, int stencil, unsigned flags) {
    GLfloat oldColor[4] = {0, 0, 0, 0};
    GLfloat oldDepth = 0;
    GLboolean oldDepthMask = GL_TRUE;
    GLint oldStencil = 0;
    if (flags & GL_COLOR_BUFFER_BIT) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
        glClearColor(color.r, color.g, color.b, color.a);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &oldDepthMask);
        glClearDepthf(depth);
        // glClear obeys the depth write mask. With writes left switched off by earlier drawing,
        // the depth buffer would keep its old contents.
        glDepthMask(GL_TRUE);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
        glClearStencil(stencil);
    }
    glClear(flags);
    if (flags & GL_COLOR_BUFFER_BIT)
        glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    if (flags & GL_DEPTH_BUFFER_BIT) {
        glClearDepthf(oldDepth);
        glDepthMask(oldDepthMask);
    }
    if (flags & GL_STENCIL_BUFFER_BIT)
        glClearStencil(oldStencil);
}

void RenderTexture::clearDepth(float depthValue) {
    // Kept for auto draw as well, but the clear flags do not change: auto draw uses this value
    // only if its flags hold the depth bit.
    _clearDepth = depthValue;
    begin();
    _clearDepthCommand.init(_globalZOrder);
    // The colour and the stencil value are mere fillers, as onClear reads them only when their
    // bits are set.
    _clearDepthCommand.func = [this, depthValue] { onClear(Color4F(), depthValue, 0, GL_DEPTH_BUFFER_BIT); };
    Director::getInstance()->getRenderer()->addCommand(&_clearDepthCommand);
    end();
}

void RenderTexture::clearStencil(int stencilValue) {
    // As with clearDepth, the value is remembered for auto draw while the clear flags stay as they
    // are.
    _clearStencil = stencilValue;
    begin();
    _clearStencilCommand.init(_globalZOrder);
    _clearStencilCommand.func = [this, stencilValue] {
        onClear(Color4F(), 0.0f, stencilValue, GL_STENCIL_BUFFER_BIT);
    };
    Director::getInstance()->getRenderer()->addCommand(&_clearStencilCommand);
    end();
}

// Does nothing without auto draw. With it, the node opens its own begin, clears, visits the other
// children so that their commands fall into the texture's queue, and ends again.
void RenderTexture::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!_autoDraw)
        return;
    begin();
    // Copied now, so a setter called between this visit and the render does not alter the clear
    // already queued. With the flags at their initial 0 nothing is cleared, and the new drawing
    // goes over what the texture held.
    const Color4F color = _clearColor;
    const float depth = _clearDepth;
    const int stencil = _clearStencil;
    const unsigned clearFlags = _clearFlags;
    _clearCommand.init(_globalZOrder);
    _clearCommand.func = [this, color, depth, stencil, clearFlags] {
        onClear(color, depth, stencil, clearFlags);
    };
    renderer->addCommand(&_clearCommand);
    sortAllChildren();
    // A copy: a visit may change the children.
    const VisitList children(this, _children);
    for (ssize_t i = 0; i < children.size(); ++i) {
        Node* child = children.at(i);
        // An entry of the list can be null. The sprite is left out because it shows this very
        // texture, and in GL reading a texture while drawing into it gives undefined results.
        if (child && child != _sprite.get())
            child->visit(renderer, transform, flags);
    }
    end();
}

// Does not walk the children as an ordinary node would: apart from the sprite, they are visited
// from here through draw alone, and so only with auto draw on.
void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    // Pushed so that loading this node's transform is undone at the end and does not leak into the
    // nodes visited next.
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    if (_sprite)
        _sprite->visit(renderer, _modelViewTransform, flags);
    // The camera test guards the drawing into the texture; the sprite's visit above is called
    // either way.
    if (isVisitableByVisitingCamera())
        draw(renderer, _modelViewTransform, flags);
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

} // namespace gx
