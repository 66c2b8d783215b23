#pragma once

#include <cstdint>
#include <set>

#include "base/Ref.h"
#include "base/Types.h"

namespace gx {

class GLView;

namespace experimental {

// A GL framebuffer object with the values it is cleared to. Every live frame buffer is
// registered, so the Director can clear them all at the start of a frame. The only one
// made in this system is the default frame buffer, which adopts the view's framebuffer.
class FrameBuffer : public Ref {
public:
    // The default frame buffer, made on first use from the framebuffer bound now.
    // Autoreleased when made; null without a view.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
    // clearFBO for every registered frame buffer, in registry order.
    static void clearAllFBOs();

    ~FrameBuffer() override;

    // Binds this framebuffer, remembering the one bound before.
    void applyFBO();
    // Binds the one remembered by applyFBO.
    void restoreFBO();
    // Clears colour, depth and stencil to this frame buffer's values, then restores the binding.
    void clearFBO();

    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }
    float getClearDepth() const { return _clearDepth; }
    std::int8_t getClearStencil() const { return _clearStencil; }
    unsigned getFBO() const { return _fbo; }
    bool isDefaultFBO() const { return _isDefault; }
    // In pixels: what cameras drawing into this frame buffer take their viewport fractions of.
    std::uint32_t getWidth() const { return _width; }
    std::uint32_t getHeight() const { return _height; }

private:
    FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // The size of the framebuffer bound now, from its colour renderbuffer.
    void measureBound();

    unsigned _fbo = 0;
    std::uint32_t _width = 0;
    std::uint32_t _height = 0;
    int _previousFBO = 0;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    float _clearDepth = 1.0f;
    std::int8_t _clearStencil = 0;
    bool _isDefault = false;

    // Never destroyed: the last frame buffer may go with objects released at process exit.
    static std::set<FrameBuffer*>& registry();
    static FrameBuffer* s_defaultFBO;
};

} // namespace experimental
} // namespace gx
