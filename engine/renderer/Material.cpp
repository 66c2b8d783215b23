/*
 * Keeps the set of techniques a material owns and which of them is current, and builds such a set
 * around a program state or by cloning another material. _techniques holds the references, while
 * _currentTechnique is a plain pointer into that set, so a technique must be added before it can
 * safely be made current.
 */
#include "renderer/Material.h"

#include "2d/Node.h"
#include "renderer/Technique.h"

// Reading material files and property blocks is in MaterialProperties.cpp.

namespace gx {

void Material::setTarget(Node* target) {
    _target.reset(target);
}

namespace {

// One provider shared by all materials; while it is null, getNodeProgramState answers null for
// every node.
Material::NodeProgramState s_nodeProgramState = nullptr;

} // namespace

void Material::setNodeProgramStateProvider(NodeProgramState provider) {
    s_nodeProgramState = provider;
}

GLProgramState* Material::getNodeProgramState(Node* node) {
    return s_nodeProgramState && node ? s_nodeProgramState(node) : nullptr;
}

Material* Material::createWithGLStateProgram(GLProgramState* programState) {
    if (!programState)
        return nullptr;
    auto* material = new Material();
    material->initWithGLProgramState(programState);
    material->autorelease();
    return material;
}

bool Material::initWithGLProgramState(GLProgramState* programState) {
    if (!programState)
        return false;
    Technique* technique = Technique::createWithGLProgramState(this, programState);
    addTechnique(technique);
    _currentTechnique = technique;
    return true;
}

Material::~Material() = default;

Technique* Material::getTechniqueByName(const std::string& name) const {
    for (const RefPtr<Technique>& technique : _techniques) {
        if (technique->getName() == name)
            return technique.get();
    }
    return nullptr;
}

Technique* Material::getTechniqueByIndex(size_t index) const {
    return index < _techniques.size() ? _techniques[index].get() : nullptr;
}

void Material::addTechnique(Technique* technique) {
    // Takes a reference but does not set the technique's parent.
    _techniques.emplace_back(technique);
}

void Material::setTechnique(const std::string& name) {
    if (Technique* technique = getTechniqueByName(name))
        _currentTechnique = technique;
}

Material* Material::clone() const {
    auto* material = new Material();
    cloneInto(material);
    material->autorelease();
    return material;
}

void Material::cloneInto(Material* material) const {
    RenderState::cloneInto(material);
    for (const RefPtr<Technique>& technique : _techniques) {
        Technique* copy = technique->clone();
        // The copy belongs to the new material, so its parent must be that one and not this.
        copy->setParent(material);
        material->_techniques.emplace_back(copy);
    }
    if (_currentTechnique)
        material->_currentTechnique = material->getTechniqueByName(_currentTechnique->getName());
}

} // namespace gx
