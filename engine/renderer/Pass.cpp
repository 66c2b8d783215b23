/*
 * Binds and unbinds the GL state for one pass; the draw itself is issued by the caller in between.
 * The program state is the pass's own or, failing that, one looked up through the topmost parent
 * at each bind, so a later change of the material's target is picked up. A pass created with a
 * null program state takes that second path too.
 */
#include "renderer/Pass.h"

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/StateBlock.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexAttribBinding.h"

namespace gx {

Pass* Pass::create(Technique* technique) {
    auto* pass = new Pass();
    pass->_parent = technique;
    pass->autorelease();
    return pass;
}

Pass* Pass::createWithGLProgramState(Technique* technique, GLProgramState* programState) {
    Pass* pass = create(technique);
    pass->_glProgramState.reset(programState);
    return pass;
}

Pass::~Pass() = default;

void Pass::setGLProgramState(GLProgramState* programState) {
    if (_glProgramState.get() == programState)
        return;
    _glProgramState.reset(programState);
    _hashDirty = true;
}

void Pass::setVertexAttribBinding(VertexAttribBinding* binding) {
    _vertexAttribBinding.reset(binding);
}

GLProgramState* Pass::effectiveProgramState() const {
    if (_glProgramState)
        return _glProgramState.get();
    // A root that is not a Material makes the cast null, so the pass then has no program state and
    // bind skips that step.
    RenderState* root = const_cast<Pass*>(this)->getTopmost(nullptr);
    auto* material = dynamic_cast<Material*>(root);
    return material && material->getTarget() ? Material::getNodeProgramState(material->getTarget()) : nullptr;
}

void Pass::bind(const Mat4& modelView, bool bindAttributes) {
    if (bindAttributes && _vertexAttribBinding)
        _vertexAttribBinding->bind();
    // GL writes uniforms to the program in use, so the program is applied first.
    if (GLProgramState* programState = effectiveProgramState()) {
        programState->applyGLProgram(modelView);
        programState->applyUniforms();
    }
    RenderState::bind();
}

void Pass::unbind() {
    StateBlock::restore(0);
    if (_vertexAttribBinding)
        _vertexAttribBinding->unbind();
}

std::uint32_t Pass::getHash() {
    // The state block always counts as changed, so the hash is worked out every time.
    const std::uint32_t program = _glProgramState && _glProgramState->getGLProgram()
                                      ? _glProgramState->getGLProgram()->getProgram()
                                      : 0;
    const std::uint32_t texture = _texture ? _texture->getName() : 0xFFFFFFFFu;
    // Program 5 without a texture gives 5 ^ 0xFFFFFFFF = 0xFFFFFFFA before the state block's hash
    // is mixed in.
    _hash = program ^ texture ^ _state->getHash();
    _hashDirty = false;
    return _hash;
}

Pass* Pass::clone() const {
    auto* pass = new Pass();
    cloneInto(pass);
    // Cloned, not shared, so that values set on one pass's program state leave the other's alone.
    if (_glProgramState)
        pass->_glProgramState.reset(_glProgramState->clone());
    pass->_vertexAttribBinding = _vertexAttribBinding;
    pass->autorelease();
    return pass;
}

} // namespace gx
