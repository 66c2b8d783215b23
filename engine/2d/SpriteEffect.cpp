#include "2d/Sprite.h"

#include "renderer/EffectType.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Texture2D.h"

namespace gx {

namespace {

void moveCorner(V3F_C4B_T2F& corner, float dx, float dy, float du, float dv) {
    corner.vertices.x += dx;
    corner.vertices.y += dy;
    corner.texCoords.u += du;
    corner.texCoords.v += dv;
}

} // namespace

bool Sprite::dropsEdgeEffect() const {
    return _renderMode == RenderMode::POLYGON && isEffectEnabled(EFFECT_EDGE) &&
           !isEffectEnabled(EFFECT_WHITE | EFFECT_GREY | EFFECT_COLOR_MATRIX);
}

void Sprite::usePlainProgram() {
    const std::string key = EffectType::getEffectProgramName(0, _texture->getAppendType());
    if (GLProgram* program = GLProgramCache::getInstance()->getGLProgram(key))
        setGLProgram(program);
}

void Sprite::prepareEffectGeometry() {
    // The render mode may have changed since the program was chosen (a frame with a mesh,
    // leaving a batch node).
    if (dropsEdgeEffect() != _edgeDropped)
        updateShader();
    // The slice mesh takes the edge in when it is built; an edge switched on or resized
    // since then builds it again.
    if (_renderMode == RenderMode::SLICE9 && sliceEdgeWidth() != _sliceEdgeWidth)
        rebuildGeometry();
    if (_renderMode != RenderMode::QUAD)
        return;
    if (!isEffectEnabled(EFFECT_EDGE)) {
        // Back on the sprite's own quad once the edge is off.
        _triangles.verts = &_quad.tl;
        return;
    }
    const float w = getEdgeEffectWidth();
    Size reference = _texture->getActualTextureRect().size;
    if (reference.equals(Size()))
        reference = _texture->isDefaultTexture() ? _listedImageSize : _texture->getContentSizeInPixels();
    // Flipped sprites keep their vertices and swap their texture coordinates, so the
    // texture coordinates grow the other way round: the border stays outside the image.
    const float du = reference.width != 0.0f ? (_flippedX ? -w : w) / reference.width : 0.0f;
    const float dv = reference.height != 0.0f ? (_flippedY ? -w : w) / reference.height : 0.0f;

    _effectQuad = _quad;
    moveCorner(_effectQuad.bl, -w, -w, -du, dv);
    moveCorner(_effectQuad.br, w, -w, du, dv);
    moveCorner(_effectQuad.tl, -w, w, -du, -dv);
    moveCorner(_effectQuad.tr, w, w, du, -dv);
    _triangles.verts = &_effectQuad.tl;
    setEffectBorder(
        Vec4(_quad.tl.texCoords.u, _quad.tl.texCoords.v, _quad.br.texCoords.u, _quad.br.texCoords.v));
}

void Sprite::updateEffectCallback() {
    EffectType* effect = _edgeDropped ? nullptr : getActiveEffectType();
    if ((effect != nullptr) == _hasEffectCallback)
        return;
    _hasEffectCallback = effect != nullptr;
    if (effect)
        _trianglesCommand.setDrawCallback([this, effect] { effect->applyEffectUniforms(getGLProgram()); });
    else
        _trianglesCommand.setDrawCallback(nullptr);
}

} // namespace gx
