/*
 * Keeps the effect mask and the parameters of each effect, and picks the shader program that fits
 * them. The setters go through setEffectEnable, which calls the holder's updateShader only when
 * the mask changes, so new parameters for an effect already on are just stored. The holder can
 * then call updateEffectProgram, which turns the mask and the texture's append type into a program
 * key and hands over the cached program. Hue, saturation and brightness are folded into one 3 x 3
 * matrix beforehand.
 */
#include "renderer/EffectBase.h"

#include <algorithm>
#include <cmath>

#include "renderer/GLProgramCache.h"
#include "renderer/Texture2D.h"

namespace gx {

namespace {

using Matrix3 = float[9];

// out = a x b, row by row; out may not be a or b.
void multiply(const float* a, const float* b, float* out) {
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out[row * 3 + column] =
                a[row * 3] * b[column] + a[row * 3 + 1] * b[3 + column] + a[row * 3 + 2] * b[6 + column];
}

} // namespace

EffectBase::EffectBase() : _effectType(RefPtr<EffectType>::adopt(new EffectType(this))) {}

EffectBase::~EffectBase() = default;

void EffectBase::setEffectEnable(bool enable, int bits) {
    if (enable == isEffectEnabled(bits))
        return;
    if (enable)
        _effectMask |= bits;
    else
        _effectMask &= ~bits;
    // Runs after the mask is updated, so the holder sees the new one: enabling bit 8 on mask 1
    // gives 9 here.
    updateShader();
}

void EffectBase::setEffectOutLine(const Color3B& color, float width, float strength) {
    setEdgeEffect(color, EDGE_OUT_LINE, width, strength);
}

void EffectBase::setEffectOutGlow(const Color3B& color, float width, float strength) {
    setEdgeEffect(color, EDGE_OUT_GLOW, width, strength);
}

void EffectBase::setEffectOutGlowHigh(const Color3B& color, float width, float strength) {
    setEdgeEffect(color, EDGE_OUT_GLOW_HIGH, width, strength);
}

void EffectBase::setEffectOutGlowPCF(const Color3B& color, float width, float strength) {
    setEdgeEffect(color, EDGE_OUT_GLOW_PCF, width, strength);
}

void EffectBase::setEffectBur(float amount) {
    // The strength falls as the amount rises: 0.25 gives 0.75, and 1 gives 0 with the edge still
    // enabled.
    if (amount > 0.0f && amount <= 1.0f)
        setEdgeEffect(Color3B(0, 0, 0), EDGE_BLUR, 3.0f, 1.0f - amount);
    else
        setEffectEnable(false, EFFECT_EDGE);
}

void EffectBase::setEdgeEffect(const Color3B& color, int kind, float width, float strength) {
    if (static_cast<double>(width) < 0.1) {
        setEffectEnable(false, EFFECT_EDGE);
        return;
    }
    // When this switches the edge on, updateShader runs before the new width, colour, strength and
    // kind are stored, so an override reading them gets the old ones.
    setEffectEnable(true, EFFECT_EDGE);
    if (Texture2D* texture = getTexture())
        _textureSize = texture->getContentSizeInPixels();
    _edgeWidth = width;
    _edgeColor = color;
    _edgeStrength = strength;
    _edgeType = kind;
}

void EffectBase::setEffectColorMatrix(const float* matrix) {
    if (!matrix) {
        setEffectEnable(false, EFFECT_COLOR_MATRIX);
        return;
    }
    setEffectEnable(true, EFFECT_COLOR_MATRIX);
    std::copy(matrix, matrix + 9, _colorMatrix);
}

void EffectBase::setHSB(float hue, float saturation, float brightness) {
    if (hue == 0.0f && saturation == 0.0f && brightness == 0.0f) {
        setEffectEnable(false, EFFECT_COLOR_MATRIX);
        return;
    }
    setEffectEnable(true, EFFECT_COLOR_MATRIX);
    buildHSBColorMatrix(_colorMatrix, hue, saturation, brightness);
}

void EffectBase::buildHSBColorMatrix(float* out, float hue, float saturation, float brightness) {
    // The hue turns colours about the grey axis: the axis is tilted onto z, turned, and
    // tilted back. These constants are the ones the game's art was tuned with; they
    // are a little off 1/sqrt(2), sqrt(2/3) and 1/sqrt(3), so hue 0 is not quite identity.
    const float c = 0.70721358f;
    const float q = 0.81639725f;
    const float p = 0.57736719f;
    const float cosH = std::cos(hue);
    const float sinH = std::sin(hue);
    const Matrix3 rx = {1, 0, 0, 0, c, c, 0, -c, c};
    const Matrix3 ry = {q, 0, p, 0, 1, 0, -p, 0, q};
    const Matrix3 rz = {cosH, sinH, 0, -sinH, cosH, 0, 0, 0, 1};
    // The back matrices are the transposes of ry and rx, which undo those tilts, and they are
    // applied in reverse order.
    const Matrix3 ryBack = {q, 0, -p, 0, 1, 0, p, 0, q};
    const Matrix3 rxBack = {1, 0, 0, 0, c, -c, 0, c, c};
    // Two scratch matrices take turns because multiply may not write into its own input.
    Matrix3 a, b;
    multiply(rx, ry, a);
    multiply(a, rz, b);
    multiply(b, ryBack, a);
    Matrix3 h;
    multiply(a, rxBack, h);

    // -100 .. 100 maps to 0 (grey) .. 2.
    const float sigma = saturation < -100.0f ? 0.0f : std::min(saturation, 100.0f) * 0.01f + 1.0f;
    Matrix3 s;
    // Blends identity with an averaging matrix. A saturation of -50 gives sigma 0.5, so the
    // elements are 0.1665 and the diagonal becomes 0.6665; sigma 0 leaves 0.333 throughout, which
    // makes the three channels equal.
    for (float& element : s)
        element = (1.0f - sigma) * 0.333f;
    s[0] += sigma;
    s[4] += sigma;
    s[8] += sigma;

    // -100 .. 0 .. 100 maps to 0 .. 1 .. 11: brightening reaches further than darkening.
    float beta = brightness < -100.0f ? -1.0f : std::min(brightness, 100.0f) * 0.01f;
    // Only the positive side is stretched: 50 becomes 0.5, then 5, then a factor of 6, while -50
    // becomes a factor of 0.5.
    if (beta > 0.0f)
        beta *= 10.0f;
    beta += 1.0f;
    const Matrix3 bright = {beta, 0, 0, 0, beta, 0, 0, 0, beta};

    multiply(s, h, a);
    multiply(a, bright, out);
}

void EffectBase::setTexture(Texture2D*) {
    // Without a texture the last recorded size stays.
    if (Texture2D* texture = getTexture())
        _textureSize = texture->getContentSizeInPixels();
}

void EffectBase::updateEffectProgram(const ProgramSetter& setGLProgram) {
    Texture2D* texture = getTexture();
    if (!texture)
        return;
    const std::string key = EffectType::getEffectProgramName(_effectMask, texture->getAppendType());
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Must come before the lookup, since it is what gets a missing program built; the lookup may
    // still find none, and then the holder keeps its program.
    cache->checkEffectShaderExist(key);
    if (GLProgram* program = cache->getGLProgram(key))
        if (setGLProgram)
            setGLProgram(program);
}

} // namespace gx
