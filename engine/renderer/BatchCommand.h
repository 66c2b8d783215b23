#pragma once

#include <cstdint>

#include "math/Mat4.h"
#include "renderer/BlendFunc.h"
#include "renderer/RenderCommand.h"

namespace gx {

class GLProgram;
class TextureAtlas;

// Every quad in use of a texture atlas, drawn in one call at the command's place in the
// queue; never batched with its neighbours.
class BatchCommand : public RenderCommand {
public:
    BatchCommand() { _type = Type::BATCH_COMMAND; }

    // The program and atlas are held from init to the next init; the texture is the atlas's,
    // and the render draws the quads the atlas holds then.
    void init(float globalOrder, GLProgram* program, BlendFunc blendFunc, TextureAtlas* textureAtlas,
              const Mat4& modelView, std::uint32_t flags);

    // Program with its built-in uniforms, texture, blend function, then the atlas's draw.
    void execute() const;

    unsigned getTextureID() const { return _textureID; }
    GLProgram* getGLProgram() const { return _shader; }
    BlendFunc getBlendType() const { return _blendType; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const Mat4& getModelView() const { return _mv; }

private:
    unsigned _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

} // namespace gx
