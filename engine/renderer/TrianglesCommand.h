#pragma once

#include <cstdint>
#include <functional>

#include "math/Mat4.h"
#include "renderer/BlendFunc.h"
#include "renderer/RenderCommand.h"
#include "renderer/VertexTypes.h"

namespace gx {

class GLProgramState;
class Texture2D;

// Triangles the renderer copies into its shared stores and batches with their neighbours
// of the same material id.
class TrianglesCommand : public RenderCommand {
public:
    // Borrowed arrays, read as the command is queued (Renderer::addCommand copies them): the
    // node may change or free them once its draw has queued the command.
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr;
        unsigned short* indices = nullptr;
        int vertCount = 0;
        int indexCount = 0;
    };

    TrianglesCommand();

    // An index count that is not a multiple of 3 is lowered to one. The material id is
    // computed again only when texture, program state or blend function change.
    void init(float globalOrder, unsigned textureName, GLProgramState* programState, BlendFunc blendFunc,
              const Triangles& triangles, const Mat4& modelView, std::uint32_t flags);
    // The same with the texture's name, and its companion alpha texture (0 without one),
    // so a texture whose alpha lies apart gets it bound on unit 1.
    void init(float globalOrder, Texture2D* texture, GLProgramState* programState, BlendFunc blendFunc,
              const Triangles& triangles, const Mat4& modelView, std::uint32_t flags);
    // The companion alpha texture (bound on unit 1) of textures whose alpha lies apart.
    void setAlphaTextureName(unsigned alphaTextureName) { _alphaTextureName = alphaTextureName; }

    // Runs each time the material is used, after the program state is applied. A command
    // with a callback gets a material id of its own, so it never joins a batch; an empty
    // function clears it.
    void setDrawCallback(const std::function<void()>& callback);

    // Binds the textures, sets the blend function, applies the program state, then runs
    // the draw callback. The renderer calls it before each batch's draw call.
    void useMaterial() const;

    std::uint32_t getMaterialID() const { return _materialID; }
    unsigned getTextureID() const { return _textureID; }
    unsigned getAlphaTextureID() const { return _alphaTextureName; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Triangles& getTriangles() const { return _triangles; }
    const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    int getVertexCount() const { return _triangles.vertCount; }
    const unsigned short* getIndices() const { return _triangles.indices; }
    int getIndexCount() const { return _triangles.indexCount; }
    const Mat4& getModelView() const { return _mv; }
    // The renderer's copy of the triangles, taken as the command was queued; what the render
    // reads. A command queued twice before a render draws its last copy both times.
    const Triangles& getQueuedTriangles() const { return _queued; }
    void setQueuedTriangles(const Triangles& copy) { _queued = copy; }

protected:
    void generateMaterialID();

    std::uint32_t _materialID = 0;
    unsigned _textureID = 0;
    GLProgramState* _glProgramState = nullptr; // held through holdRead
    BlendFunc _blendType = BlendFunc::DISABLE;
    Triangles _triangles;
    Triangles _queued;
    Mat4 _mv;
    unsigned _alphaTextureName = 0;
    std::function<void()> _drawCallback;
};

} // namespace gx
