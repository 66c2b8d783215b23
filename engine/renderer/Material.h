#pragma once

#include <string>
#include <vector>

#include "base/BindingAnnotations.h"
#include "base/TrackedRef.h"
#include "renderer/RenderState.h"

namespace gx {

class GLProgramState;
class Node;
class Pass;
class Properties;
class Technique;

// How a 3D mesh is drawn: techniques of passes, one technique current. Read from a
// material file, from an already parsed property block, or made around one program state.
// A material file is outside input: one that cannot be read gives no material and one
// log line naming the file (and the line, when one is at fault).
class Material : public RenderState {
public:
    // "file" or "file#block/..."; null (with a log line) when the file is missing or its
    // text or blocks cannot make a material.
    static Material* createWithFilename(const std::string& path);
    // Null (with a log line) when the block cannot make a material.
    static Material* createWithProperties(Properties* materialProperties);
    // One technique of one pass drawing with the program state; null without one.
    static Material* createWithGLStateProgram(GLProgramState* programState);

    // Which program state a pass without its own uses: the target node's. The node layer
    // sits above the renderer, so it installs this; without it such passes draw nothing.
    using NodeProgramState = GLProgramState* (*)(Node*);
    static void setNodeProgramStateProvider(NodeProgramState provider);
    static GLProgramState* getNodeProgramState(Node* node);

    ~Material() override;

    // The material's own name (the file block's id), apart from the render state's name.
    const std::string& getName() const override { return _materialName; }
    void setName(const std::string& name) { _materialName = name; }

    const std::vector<RefPtr<Technique>>& getTechniques() const { return _techniques; }
    // The first technique of that name; null when none has it.
    Technique* getTechniqueByName(const std::string& name) const;
    // Null past the end.
    Technique* getTechniqueByIndex(size_t index) const;
    // The current technique.
    Technique* getTechnique() const { return _currentTechnique; }
    size_t getTechniqueCount() const { return _techniques.size(); }
    // Does not change the current technique.
    void addTechnique(Technique* technique);
    // Makes the named technique current; nothing when there is none of that name.
    void setTechnique(const std::string& name);

    // Weak: the node whose program state passes without their own use; null once it is gone.
    GX_SCRIPT_REFUSED("the sprite's own wiring; give a sprite its material with sprite:setMaterial(material)")
    void setTarget(Node* target);
    Node* getTarget() const { return _target.peek(); }

    // Techniques cloned and parented to the copy, the same one current, no name; autoreleased.
    virtual Material* clone() const;

protected:
    Material() = default;

    // One technique of one pass drawing with the program state, made current; false without one.
    bool initWithGLProgramState(GLProgramState* programState);
    // Logs why when the file cannot make a material.
    bool initWithFile(const std::string& fullPath, const std::string& selection);
    // Render state and cloned techniques into a fresh material of any class.
    void cloneInto(Material* material) const;

private:
    // Each false answer leaves the reason, for the caller's one log line.
    bool initWithProperties(Properties* materialProperties, std::string* reason);
    bool parseTechnique(Properties* techniqueProperties, std::string* reason);
    bool parsePass(Technique* technique, Properties* passProperties, std::string* reason);
    bool parseShader(Pass* pass, Properties* shaderProperties, std::string* reason);
    void parseSampler(GLProgramState* programState, Properties* samplerProperties);
    void parseUniform(GLProgramState* programState, Properties* properties, const char* name);

    std::string _materialName;
    std::vector<RefPtr<Technique>> _techniques;
    Technique* _currentTechnique = nullptr; // weak: one of _techniques
    TrackedRef<Node> _target;
};

} // namespace gx
