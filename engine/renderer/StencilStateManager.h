#pragma once

namespace gx {

// The stencil state a stencil-clipping owner runs around its drawing. Each nesting level
// owns one stencil bit: onBeforeVisit saves the GL stencil state, claims the next bit and
// clears it over the screen, the owner then draws its shape (which only marks the bit),
// onAfterDrawStencil lets the content through where this bit and every enclosing one are
// set, and onAfterVisit restores what was saved. The three run from render commands of
// one frame, always in pairs and in reverse order of nesting.
//
// A level the stencil buffer has no bit for (or a target without a stencil buffer)
// draws its content unclipped: the shape is still kept off the colour buffer, and the
// first such level logs why.
class StencilStateManager {
public:
    StencilStateManager() = default;

    // Read by the owner when it draws its shape.
    void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }
    float getAlphaThreshold() const { return _alphaThreshold; }
    // The content shows outside the shape instead of inside.
    void setInverted(bool inverted) { _inverted = inverted; }
    bool isInverted() const { return _inverted; }

    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();

    // The nesting level being drawn now; -1 outside every owner.
    static int getCurrentLayer();

private:
    StencilStateManager(const StencilStateManager&) = delete;
    StencilStateManager& operator=(const StencilStateManager&) = delete;

    // Sets this level's bit to 0 (1 when inverted) over the whole screen.
    void clearStencilLayer();

    float _alphaThreshold = 1.0f;
    bool _inverted = false;

    bool _currentStencilEnabled = false;
    unsigned _currentStencilWriteMask = ~0u;
    unsigned _currentStencilFunc = 0x0207; // GL_ALWAYS
    int _currentStencilRef = 0;
    unsigned _currentStencilValueMask = ~0u;
    unsigned _currentStencilFail = 0x1E00; // GL_KEEP
    unsigned _currentStencilPassDepthFail = 0x1E00;
    unsigned _currentStencilPassDepthPass = 0x1E00;
    bool _currentDepthWriteMask = true;

    int _layerMask = 0;
    // This level has no stencil bit: content is drawn unclipped.
    bool _unclipped = false;
    bool _savedColorMask[4] = {true, true, true, true};
};

} // namespace gx
