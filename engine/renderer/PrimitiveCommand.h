#pragma once

#include <cstdint>

#include "math/Mat4.h"
#include "renderer/BlendFunc.h"
#include "renderer/RenderCommand.h"

namespace gx {

class GLProgramState;
class Primitive;

// One primitive (vertex data and an optional index buffer) drawn on its own; never batched.
class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand() { _type = Type::PRIMITIVE_COMMAND; }

    // The primitive and program state are held from init to the next init.
    void init(float globalOrder, unsigned textureName, GLProgramState* programState, BlendFunc blendFunc,
              Primitive* primitive, const Mat4& modelView, std::uint32_t flags);

    // Texture, blend function, program state, the draw, and the renderer's statistics.
    void execute() const;

    unsigned getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    Primitive* getPrimitive() const { return _primitive; }
    const Mat4& getModelView() const { return _mv; }

private:
    unsigned _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    Primitive* _primitive = nullptr;
    Mat4 _mv;
};

} // namespace gx
