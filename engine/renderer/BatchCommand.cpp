/*
 * Captures at init the draw state for one atlas and replays it in execute, where the program must
 * be in use before its built-in uniforms are set.
 */
#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace gx {

void BatchCommand::init(float globalOrder, GLProgram* program, BlendFunc blendFunc,
                        TextureAtlas* textureAtlas, const Mat4& modelView, std::uint32_t flags) {
    RenderCommand::init(globalOrder, modelView, flags);
    Texture2D* texture = textureAtlas ? textureAtlas->getTexture() : nullptr;
    // The texture name is read now, so a texture the atlas takes later is not bound until the next
    // init; without one, name 0 is bound.
    _textureID = texture ? texture->getName() : 0;
    _shader = program;
    _blendType = blendFunc;
    _textureAtlas = textureAtlas;
    _mv = modelView;
    holdRead(0, program);
    holdRead(1, textureAtlas);
}

void BatchCommand::execute() const {
    if (_shader) {
        _shader->use();
        _shader->setUniformsForBuiltins(_mv);
    }
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_textureAtlas)
        _textureAtlas->drawQuads();
}

} // namespace gx
