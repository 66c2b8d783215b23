#pragma once

#include <cstdint>

#include "math/Mat4.h"
#include "renderer/BlendFunc.h"
#include "renderer/RenderCommand.h"

namespace gx {

class GLProgramState;

// A 3D mesh drawn from its own vertex and index buffers with a program state and
// textures. Consecutive mesh commands with equal material ids share one buffer setup.
// Always 3D.
class MeshCommand : public RenderCommand {
public:
    MeshCommand() { _type = Type::MESH_COMMAND; }

    void init(float globalOrder, unsigned textureName, GLProgramState* programState, unsigned vertexBuffer,
              unsigned indexBuffer, unsigned primitive, unsigned indexFormat, std::int64_t indexCount,
              const Mat4& modelView, std::uint32_t flags);
    void setAlphaTextureName(unsigned alphaTextureName) { _alphaTextureID = alphaTextureName; }

    // The batching key; the mesh computes it when what it hashes changes.
    void genMaterialID(unsigned textureName, GLProgramState* programState, unsigned vertexBuffer,
                       unsigned indexBuffer, BlendFunc blendFunc);
    std::uint32_t getMaterialID() const { return _materialID; }

    // Binds the buffers and the attributes once for a run of equal-material commands.
    void preBatchDraw();
    // Program, built-in uniforms and textures, then the draw.
    void batchDraw();
    // Unbinds the buffers after the run.
    void postBatchDraw();
    // Everything for one command that skips batching.
    void execute();

    unsigned getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    unsigned getVertexBuffer() const { return _vertexBuffer; }
    unsigned getIndexBuffer() const { return _indexBuffer; }
    const Mat4& getModelView() const { return _mv; }

private:
    void bindTextures() const;
    void draw();

    std::uint32_t _materialID = 0;
    unsigned _vertexBuffer = 0;
    unsigned _indexBuffer = 0;
    unsigned _primitive = 0;
    unsigned _indexFormat = 0;
    std::int64_t _indexCount = 0;
    Mat4 _mv;
    GLProgramState* _glProgramState = nullptr; // not retained
    unsigned _textureID = 0;
    unsigned _alphaTextureID = 0;
};

} // namespace gx
