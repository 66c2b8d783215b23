/*
 * Turns an effect mask into the name of the shader program to draw with, and fills that program's
 * uniforms from the owning EffectBase. Both steps reduce the mask to one bit through the same
 * helper, so name and uniforms agree as long as the name was asked for with the mask the owner
 * still has. No effect value is kept here: each upload reads the owner's current fields.
 */
#include "renderer/EffectType.h"

#include <cstdio>

#include "renderer/EffectBase.h"
#include "renderer/GLProgram.h"

namespace gx {

namespace {

// Which effect draws when several are on, and whose uniforms go up.
constexpr int kEffectOrder[4] = {EffectBase::EFFECT_WHITE, EffectBase::EFFECT_GREY,
                                 EffectBase::EFFECT_COLOR_MATRIX, EffectBase::EFFECT_EDGE};

// The order of kEffectOrder decides, not the numeric value of the bits: a mask with grey and edge
// set gives grey. Zero, negative and unknown masks give 0.
int drawnEffect(int mask) {
    if (mask <= 0)
        return 0;
    for (int bit : kEffectOrder)
        if ((mask & bit) > 0)
            return bit;
    return 0;
}

// The edge shader's sampling radius per unit of edge width, by kind.
float radiusFactor(int kind) {
    // With the out line factor of 0.5, an edge width of 4 on a texture 128 wide gives 0.5 * 4 /
    // 128 = 0.015625 as the horizontal part of s_radius.
    switch (kind) {
    case EffectBase::EDGE_OUT_GLOW:
        return 0.25f;
    case EffectBase::EDGE_OUT_GLOW_HIGH:
        return 1.0f / 6.0f;
    case EffectBase::EDGE_OUT_GLOW_PCF:
        return 1.0f / 7.0f;
    case EffectBase::EDGE_OUT_LINE:
    case EffectBase::EDGE_BLUR:
        return 0.5f;
    default:
        return 1.0f;
    }
}

} // namespace

std::string EffectType::getEffectProgramName(int mask, int appendType) {
    const int bit = drawnEffect(mask);
    if (bit == 0)
        return appendType == 3 ? "#ShaderETC1ASPositionTextureColor_noMVP"
                               : "ShaderPositionTextureColor_noMVP";
    // Two ints of the greatest length make a key of 38 characters, so 48 bytes hold it with its
    // terminator.
    char key[48];
    std::snprintf(key, sizeof(key), "effect_program_%d_%d", bit, appendType);
    return key;
}

void EffectType::applyEffectUniforms(GLProgram* program) const {
    if (!program)
        return;
    const EffectBase& effect = *_owner;
    switch (drawnEffect(effect._effectMask)) {
    case EffectBase::EFFECT_WHITE:
        program->setUniformLocationWith1f(program->getUniformLocation("s_whiteRate"), effect._whiteRate);
        break;
    case EffectBase::EFFECT_COLOR_MATRIX: {
        const float* m = effect._colorMatrix;
        program->setUniformLocationWith3fv(program->getUniformLocation("s_colorMatrixR"), m, 1);
        program->setUniformLocationWith3fv(program->getUniformLocation("s_colorMatrixG"), m + 3, 1);
        program->setUniformLocationWith3fv(program->getUniformLocation("s_colorMatrixB"), m + 6, 1);
        break;
    }
    case EffectBase::EFFECT_EDGE: {
        const float f = radiusFactor(effect._edgeType);
        const float width = effect._textureSize.width;
        const float height = effect._textureSize.height;
        // A texture size of 0 gives a radius of 0 instead of a division by zero.
        const float inverseWidth = width != 0.0f ? 1.0f / width : 0.0f;
        const float inverseHeight = height != 0.0f ? 1.0f / height : 0.0f;
        program->setUniformLocationWith2f(program->getUniformLocation("s_radius"),
                                          f * effect._edgeWidth * inverseWidth,
                                          f * effect._edgeWidth * inverseHeight);
        // Four floats are read starting at x, so the other three must follow it directly in
        // memory.
        program->setUniformLocationWith4fv(program->getUniformLocation("s_border"), &effect._border.x, 1);
        const Color3B& c = effect._edgeColor;
        program->setUniformLocationWith3f(program->getUniformLocation("s_color"),
                                          static_cast<float>(c.r / 255.0), static_cast<float>(c.g / 255.0),
                                          static_cast<float>(c.b / 255.0));
        program->setUniformLocationWith1f(program->getUniformLocation("s_intensity"), effect._edgeStrength);
        program->setUniformLocationWith1i(program->getUniformLocation("s_type"), effect._edgeType);
        break;
    }
    default: // grey has no uniforms of its own
        break;
    }
}

} // namespace gx
