#pragma once

#include <cstdint>

#include "math/Mat4.h"
#include "renderer/BlendFunc.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"

namespace gx {

class GLProgramState;
class Material;

// A 3D mesh drawn from its own vertex and index buffers, either with a material (each
// pass of its current technique draws once) or with a program state, textures and a
// state block. Consecutive mesh commands with equal material ids share one buffer setup.
// Always 3D. Material, program state and state block are held from init to the next init.
class MeshCommand : public RenderCommand {
public:
    MeshCommand() { _type = Type::MESH_COMMAND; }

    void init(float globalOrder, Material* material, unsigned vertexBuffer, unsigned indexBuffer,
              unsigned primitive, unsigned indexFormat, std::int64_t indexCount, const Mat4& modelView,
              std::uint32_t flags);
    // The state block may be null: the GL state is then left as it is.
    void init(float globalOrder, unsigned textureName, GLProgramState* programState,
              RenderState::StateBlock* stateBlock, unsigned vertexBuffer, unsigned indexBuffer,
              unsigned primitive, unsigned indexFormat, std::int64_t indexCount, const Mat4& modelView,
              std::uint32_t flags);
    void setAlphaTextureName(unsigned alphaTextureName) { _alphaTextureID = alphaTextureName; }

    // The batching key; the mesh computes it when what it hashes changes.
    void genMaterialID(unsigned textureName, GLProgramState* programState, unsigned vertexBuffer,
                       unsigned indexBuffer, BlendFunc blendFunc);
    std::uint32_t getMaterialID() const { return _materialID; }

    // Binds the buffers and the attributes once for a run of equal-material commands
    // (a material's passes bind their own).
    void preBatchDraw();
    // Each pass bound, drawn and unbound; or program, built-in uniforms, textures and
    // state block, then the draw.
    void batchDraw();
    // Unbinds the buffers and puts the GL state back after the run.
    void postBatchDraw();
    // Everything for one command that skips batching.
    void execute();

    unsigned getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    Material* getMaterial() const { return _material; }
    RenderState::StateBlock* getStateBlock() const { return _stateBlock; }
    unsigned getVertexBuffer() const { return _vertexBuffer; }
    unsigned getIndexBuffer() const { return _indexBuffer; }
    const Mat4& getModelView() const { return _mv; }

private:
    void store(float globalOrder, unsigned vertexBuffer, unsigned indexBuffer, unsigned primitive,
               unsigned indexFormat, std::int64_t indexCount, const Mat4& modelView, std::uint32_t flags);
    void applyRenderState() const;
    void drawPasses(bool bindAttributes);
    void draw();
    void afterDraw();

    std::uint32_t _materialID = 0;
    unsigned _vertexBuffer = 0;
    unsigned _indexBuffer = 0;
    unsigned _primitive = 0;
    unsigned _indexFormat = 0;
    std::int64_t _indexCount = 0;
    Mat4 _mv;
    Material* _material = nullptr;
    GLProgramState* _glProgramState = nullptr;
    RenderState::StateBlock* _stateBlock = nullptr;
    unsigned _textureID = 0;
    unsigned _alphaTextureID = 0;
};

} // namespace gx
