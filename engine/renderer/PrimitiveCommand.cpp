/*
 * Records at init what one primitive draw needs and issues it in execute, with texture, blending
 * and program set before the draw. The model-view is stored by value, so the caller's matrix may
 * change in between.
 */
#include "renderer/PrimitiveCommand.h"

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Primitive.h"
#include "renderer/Renderer.h"

namespace gx {

void PrimitiveCommand::init(float globalOrder, unsigned textureName, GLProgramState* programState,
                            BlendFunc blendFunc, Primitive* primitive, const Mat4& modelView,
                            std::uint32_t flags) {
    RenderCommand::init(globalOrder, modelView, flags);
    _primitive = primitive;
    _mv = modelView;
    // The members below are raw pointers; these two slots keep the objects alive until the draw.
    holdRead(0, primitive);
    holdRead(1, programState);
    if (_textureID != textureName || _blendType != blendFunc || _glProgramState != programState) {
        _textureID = textureName;
        _blendType = blendFunc;
        _glProgramState = programState;
    }
}

void PrimitiveCommand::execute() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState)
        _glProgramState->apply(_mv);
    if (!_primitive)
        return;
    _primitive->draw();
    if (Renderer* renderer = Renderer::current()) {
        renderer->addDrawnBatches(1);
        // With an index buffer this adds the number of indices, not of distinct vertices.
        renderer->addDrawnVertices(_primitive->getCount());
    }
}

} // namespace gx
