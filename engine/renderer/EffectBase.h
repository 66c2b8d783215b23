#pragma once

#include <functional>

#include "base/RefPtr.h"
#include "base/Types.h"
#include "math/Size.h"
#include "math/Vec4.h"
#include "renderer/EffectType.h"
#include "renderer/TextureProtocol.h"

namespace gx {

class GLProgram;

// Per-node colour effects drawn by shader, mixed into textured nodes: an edge (outline,
// glows, blur), a white flash, grey, and a 3 x 3 colour matrix usually built from hue,
// saturation and brightness. Each effect is one bit of the mask; the mask and the
// texture's append type choose the program, and the holder's draw callback uploads the
// uniforms through getActiveEffectType. One effect draws at a time: white, grey, colour
// matrix, edge, the first set wins. Main thread only.
class EffectBase : public TextureProtocol {
public:
    // Effect bits.
    static constexpr int EFFECT_EDGE = 1;
    static constexpr int EFFECT_WHITE = 2;
    static constexpr int EFFECT_GREY = 4;
    static constexpr int EFFECT_COLOR_MATRIX = 8;

    // Edge kinds, as the edge shader reads them.
    static constexpr int EDGE_OUT_GLOW = 1;
    static constexpr int EDGE_OUT_GLOW_HIGH = 2;
    static constexpr int EDGE_OUT_GLOW_PCF = 3;
    static constexpr int EDGE_OUT_LINE = 4;
    static constexpr int EDGE_BLUR = 5;

    // Gives the holder a program: the holder replaces its program state with the
    // program's shared state unless it already draws with that program.
    using ProgramSetter = std::function<void(GLProgram*)>;

    EffectBase();
    ~EffectBase() override;

    // Sets or clears the bits when that changes whether any of them is set.
    void setEffectEnable(bool enable, int bits);
    bool isEffectEnabled(int bits) const { return (_effectMask & bits) > 0; }
    int getEffectMask() const { return _effectMask; }

    // How far towards white the flash draws; the bit is set apart.
    void setEffectWhiteRate(float rate) { _whiteRate = rate; }

    // Edge effects: a width below 0.1 turns the edge off.
    void setEffectOutLine(const Color3B& color, float width, float strength);
    void setEffectOutGlow(const Color3B& color, float width, float strength);
    void setEffectOutGlowHigh(const Color3B& color, float width, float strength);
    void setEffectOutGlowPCF(const Color3B& color, float width, float strength);
    // A black blur-like shadow for 0 < amount <= 1 (more is fainter); off otherwise.
    void setEffectBur(float amount);
    void setEdgeEffect(const Color3B& color, int kind, float width, float strength);

    // Nine floats, red, green and blue rows; null turns the colour matrix off.
    void setEffectColorMatrix(const float* matrix);
    // Hue in radians, saturation and brightness from -100 to 100; all three 0 turn the
    // colour matrix off and keep the stored one.
    void setHSB(float hue, float saturation, float brightness);
    static void buildHSBColorMatrix(float* out, float hue, float saturation, float brightness);

    // The uniform uploader while any effect is on, else null.
    EffectType* getActiveEffectType() const { return _effectMask != 0 ? _effectType.get() : nullptr; }
    // The holder grows its quad by it on every side.
    float getEdgeEffectWidth() const { return _edgeWidth; }
    // The texture-coordinate bounds of the holder's quad before it grew, for the edge.
    void setEffectBorder(const Vec4& border) { _border = border; }
    const Vec4& getEffectBorder() const { return _border; }

    const float* getEffectColorMatrix() const { return _colorMatrix; }
    float getEffectWhiteRate() const { return _whiteRate; }
    float getEdgeEffectStrength() const { return _edgeStrength; }
    int getEdgeEffectType() const { return _edgeType; }
    const Color3B& getEdgeEffectColor() const { return _edgeColor; }
    const Size& getEffectTextureSize() const { return _textureSize; }

    // Records the pixel size of the holder's texture (getTexture, not the argument);
    // holders call it after taking a new texture.
    void setTexture(Texture2D* texture) override;

    // The holder's answer to a change of the mask, called once per change.
    virtual void updateShader() = 0;
    // Hands the holder the program of the mask and its texture's append type, building
    // it on first use; nothing without a texture or for an append type without effect
    // programs.
    virtual void updateEffectProgram(const ProgramSetter& setGLProgram);

protected:
    EffectBase(const EffectBase&) = delete;
    EffectBase& operator=(const EffectBase&) = delete;

private:
    friend class EffectType;

    Vec4 _border;
    Size _textureSize;
    Color3B _edgeColor;
    float _colorMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float _edgeWidth = 0.0f;
    float _edgeStrength = 1.0f;
    float _whiteRate = 0.0f;
    int _edgeType = EDGE_OUT_LINE;
    int _effectMask = 0;
    RefPtr<EffectType> _effectType;
};

} // namespace gx
