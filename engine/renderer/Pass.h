#pragma once

#include <cstdint>

#include "renderer/RenderState.h"

namespace gx {

class GLProgramState;
class Mat4;
class Technique;
class VertexAttribBinding;

// One drawing of a mesh: a program state, the binding of the mesh's vertex layout to it,
// and a state block over those of its technique and material.
class Pass : public RenderState {
public:
    // Autoreleased and parented to the technique.
    static Pass* create(Technique* technique);
    static Pass* createWithGLProgramState(Technique* technique, GLProgramState* programState);

    ~Pass() override;

    GLProgramState* getGLProgramState() const { return _glProgramState.get(); }
    void setGLProgramState(GLProgramState* programState);
    VertexAttribBinding* getVertexAttributeBinding() const { return _vertexAttribBinding.get(); }
    void setVertexAttribBinding(VertexAttribBinding* binding);

    // Vertex layout (when asked and bound), program with built-in and own uniforms, then
    // the render state. Without a program state of its own the pass uses the material's
    // target node's; with neither it sets only the render state.
    void bind(const Mat4& modelView, bool bindAttributes = true);
    // Puts the GL state back to the default and unbinds the vertex layout.
    void unbind();

    // GL program name ^ texture name (all ones without one) ^ the state block's hash.
    std::uint32_t getHash();

    // A copy with a private clone of the program state and the same binding; autoreleased.
    Pass* clone() const;

private:
    Pass() = default;
    // The program state this pass draws with: its own, else its material's target's.
    GLProgramState* effectiveProgramState() const;

    RefPtr<GLProgramState> _glProgramState;
    RefPtr<VertexAttribBinding> _vertexAttribBinding;
};

} // namespace gx
