/*
 * Builds techniques and copies them together with their passes. The list holds references to the
 * passes, while the link from a pass to its technique is set when the pass is created or cloned;
 * addPass does not set it.
 */
#include "renderer/Technique.h"

#include "renderer/Pass.h"

namespace gx {

Technique* Technique::create(RenderState* parent) {
    auto* technique = new Technique();
    technique->_parent = parent;
    technique->autorelease();
    return technique;
}

Technique* Technique::createWithGLProgramState(RenderState* parent, GLProgramState* programState) {
    Technique* technique = create(parent);
    technique->addPass(Pass::createWithGLProgramState(technique, programState));
    return technique;
}

Technique::~Technique() = default;

void Technique::addPass(Pass* pass) {
    _passes.emplace_back(pass);
}

Pass* Technique::getPassByIndex(size_t index) const {
    return index < _passes.size() ? _passes[index].get() : nullptr;
}

Technique* Technique::clone() const {
    auto* technique = new Technique();
    cloneInto(technique);
    for (const RefPtr<Pass>& pass : _passes) {
        Pass* copy = pass->clone();
        // Ties the copied pass to the copy instead of the original technique.
        copy->setParent(technique);
        technique->_passes.emplace_back(copy);
    }
    technique->autorelease();
    return technique;
}

} // namespace gx
