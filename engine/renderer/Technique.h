#pragma once

#include <string>
#include <vector>

#include "renderer/RenderState.h"

namespace gx {

class GLProgramState;
class Pass;

// An ordered list of passes that together draw a mesh one way.
class Technique : public RenderState {
public:
    // Autoreleased, with no pass, parented to the given state (its material).
    static Technique* create(RenderState* parent);
    // Autoreleased, with one pass drawing with the program state.
    static Technique* createWithGLProgramState(RenderState* parent, GLProgramState* programState);

    ~Technique() override;

    void addPass(Pass* pass);
    size_t getPassCount() const { return _passes.size(); }
    // Null past the end.
    Pass* getPassByIndex(size_t index) const;
    const std::vector<RefPtr<Pass>>& getPasses() const { return _passes; }

    void setName(const std::string& name) { _name = name; }

    // The same name and state, with a clone of every pass parented to the copy; autoreleased.
    Technique* clone() const;

private:
    Technique() = default;

    std::vector<RefPtr<Pass>> _passes;
};

} // namespace gx
