#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"

namespace gx {

class Sprite;

// A node that draws into an off-screen frame buffer whose colour attachment is a texture
// (with an optional depth or depth-stencil render buffer), shown through a sprite it owns.
// What is visited between begin and end lands in the texture; every GL step is a render
// command in a render queue of the node's own, so it runs in order with the frame.
// RenderTexture.cpp: set-up, begin/end, clears, visit; RenderTextureSave.cpp: read-back
// and saving.
class RenderTexture : public Node {
public:
    // Called after the file was written (or failed to be), with its full path.
    using SaveCallback = std::function<void(RenderTexture*, const std::string& fullPath, bool succeeded)>;

    // Sizes in points; RGBA8888 and no depth buffer unless given. Null when the frame
    // buffer cannot be made.
    static RenderTexture* create(GX_AT_MOST(gx::SizeCaps::kTextureSide) int w,
                                 GX_AT_MOST(gx::SizeCaps::kTextureSide) int h);
    static RenderTexture* create(GX_AT_MOST(gx::SizeCaps::kTextureSide) int w,
                                 GX_AT_MOST(gx::SizeCaps::kTextureSide) int h, Texture2D::PixelFormat format);
    static RenderTexture* create(GX_AT_MOST(gx::SizeCaps::kTextureSide) int w,
                                 GX_AT_MOST(gx::SizeCaps::kTextureSide) int h, Texture2D::PixelFormat format,
                                 unsigned depthStencilFormat);

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithWidthAndHeight(GX_AT_MOST(gx::SizeCaps::kTextureSide) int w,
                                GX_AT_MOST(gx::SizeCaps::kTextureSide) int h, Texture2D::PixelFormat format);
    // depthStencilFormat: 0 for none, a depth format, or GL_DEPTH24_STENCIL8_OES for both.
    bool initWithWidthAndHeight(GX_AT_MOST(gx::SizeCaps::kTextureSide) int w,
                                GX_AT_MOST(gx::SizeCaps::kTextureSide) int h, Texture2D::PixelFormat format,
                                unsigned depthStencilFormat);

    // Drawing queued after begin goes to the texture until end; the two must pair. An end
    // without its begin is refused with a log line.
    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    virtual void end();
    // Begins left without their end. Ended before the frame draws its scene, so what was
    // drawn lands in the texture and the scene on screen; with no render left to draw them
    // (a begin made while the frame renders, or found at a reset) they are only closed, so
    // the next frame's drawing and saves do not go to a queue that is never drawn.
    static void endLeftOpen(bool renderFollows);
    // Lets go of the saves a render has passed without running them (see saveToFile); every
    // save still pending when the Director has gone. Called by the Director after each render
    // and at a reset.
    static void letGoOfUnrenderedSaves();
    // Each is its own begin/clear/end.
    virtual void clearDepth(float depthValue);
    virtual void clearStencil(int stencilValue);
    // flags: GL clear bits.
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                unsigned flags);
    void clear(float r, float g, float b, float a);

    // Queues one save of the texture as it is when the frame renders, to fileName under
    // the writable path. The ending picks the file type: ".png" (alpha kept when isRGBA),
    // ".jpg" or ".jpeg". False, queueing nothing, for another ending, an empty or absolute
    // name, or one that climbs out with "..". Every request keeps its own path and callback,
    // and holds the texture until it runs; one that the next render does not run (queued where
    // nothing is drawn) is let go of at the frame's end with a log line, its callback told
    // that nothing was written.
    bool saveToFile(const std::string& fileName, bool isRGBA = true, const SaveCallback& callback = nullptr);
    // A JPG format drops the alpha whatever the name says about the type.
    bool saveToFile(const std::string& fileName, Image::Format format, bool isRGBA = true,
                    const SaveCallback& callback = nullptr);
    // Reads the texture now (only what has been rendered so far); flipImage puts the top
    // row first. The caller owns the image; null without a texture.
    Image* newImage(bool flipImage = true);

    Sprite* getSprite() const { return _sprite.get(); }
    // Retained and visited; the old one is released. The child list is left as it is. A sprite
    // that is this node or holds it (one above it, say) would be visited without end: refused
    // with a log line, and false.
    bool setSprite(Sprite* sprite);
    // Keeps the current projection at begin instead of fitting it to the texture.
    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
    void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);

    // With auto draw the other children are drawn into the texture every frame, after a
    // clear by the clear flags; only the sprite is shown on screen.
    bool isAutoDraw() const { return _autoDraw; }
    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }
    unsigned getClearFlags() const { return _clearFlags; }
    void setClearFlags(unsigned clearFlags) { _clearFlags = clearFlags; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    float getClearDepth() const { return _clearDepth; }
    void setClearDepth(float clearDepth) { _clearDepth = clearDepth; }
    int getClearStencil() const { return _clearStencil; }
    void setClearStencil(int clearStencil) { _clearStencil = clearStencil; }

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    // Drivers whose extension list holds "GL_QCOM" get a second texture that is attached
    // and cleared each time the frame buffer is bound, before the texture itself is
    // attached again. Forcing takes that path on any driver (tests on drivers without it);
    // it applies to render textures made afterwards.
    static void setTextureCopyForced(bool forced);
    // While forced, every render texture fails to initialise (tests of the callers' failure
    // paths).
    static void setFailureForced(bool forced);
    // The second texture, null when the path is not taken.
    Texture2D* getTextureCopy() const { return _textureCopy.get(); }

    RenderTexture();
    ~RenderTexture() override;

protected:
    // Also the sprite.
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    struct SaveRequest {
        CustomCommand command;
        std::string fullPath;
        bool isRGBA = true;
        SaveCallback callback;
        bool done = false;
        // The texture retained until the command runs (see saveToFile).
        bool heldUntilRun = false;
        // The renderer's render count when it was queued: a later count without a run means
        // its queue was never drawn.
        std::uint64_t queuedFor = 0;
    };
    // The textures with saves queued; each holds itself until its saves are run or let go.
    static std::vector<RenderTexture*>& pendingSaves();

    // Multiplies the projection by the scale that maps the window onto the texture.
    void fitProjectionToTexture();
    void onBegin();
    void onEnd();
    // Closes the last begin; with queueEnd false nothing is left to draw it.
    void closeBegin(bool queueEnd);
    void onClear(const Color4F& color, float depth, int stencil, unsigned flags);
    void onSaveToFile(SaveRequest& request);
    void releaseGLObjects();
    // With the texture copy: attaches it, clears colour and depth, attaches the texture
    // again. The node's frame buffer must be bound.
    void clearTextureCopy();

    bool _keepMatrix = false;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullviewPort;

    unsigned _fbo = 0;
    unsigned _depthRenderBuffer = 0;
    int _oldFBO = 0;
    // The content's size in pixels (the texture may be larger when it must be a power of two).
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    RefPtr<Texture2D> _texture;
    RefPtr<Texture2D> _textureCopy;
    Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;

    unsigned _clearFlags = 0;
    Color4F _clearColor;
    float _clearDepth = 0.0f;
    int _clearStencil = 0;
    bool _autoDraw = false;

    RefPtr<Sprite> _sprite;

    // One group per frame however often begin is called: queued twice, its queue would
    // be drawn twice.
    GroupCommand _groupCommand;
    std::uint64_t _groupQueuedFor = ~std::uint64_t{0}; // the render count it was queued for
    int _openBegins = 0;                               // begins not ended yet
    bool _framebufferBound = false;                    // from a drawn begin to its drawn end
    CustomCommand _beginWithClearCommand;
    CustomCommand _clearDepthCommand;
    CustomCommand _clearStencilCommand;
    CustomCommand _clearCommand;
    CustomCommand _beginCommand;
    CustomCommand _endCommand;
    // A list, so a request's command keeps its address while the renderer holds it.
    std::list<SaveRequest> _saveRequests;

    Mat4 _oldTransMatrix;
    Mat4 _oldProjMatrix;
    Mat4 _transformMatrix;
    Mat4 _projectionMatrix;
};

} // namespace gx
