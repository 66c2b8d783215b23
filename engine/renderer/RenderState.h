#pragma once

#include <cstdint>
#include <string>

#include "base/RefPtr.h"
#include "base/Ref.h"

namespace gx {

class Texture2D;

// Fixed-function GL state (a state block), an optional texture, a name and a parent:
// the base of materials, techniques and passes. A pass's effective state is its own
// block over its technique's and material's blocks.
class RenderState : public Ref {
public:
    class StateBlock;

    // The process-wide default block, which records what the GL state is. Made once;
    // later calls do nothing until finalize.
    static void initialize();
    static void finalize();

    ~RenderState() override;

    // A material answers its own name, also to a caller that holds it as a render state.
    virtual const std::string& getName() const { return _name; }
    // Holds a reference; the alpha texture of the texture is bound with it.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture.get(); }

    StateBlock* getStateBlock() const { return _state.get(); }
    void setStateBlock(StateBlock* state);

    void setParent(RenderState* parent) { _parent = parent; }
    RenderState* getParent() const { return _parent; }

    // Binds the texture, puts back what earlier blocks changed and this chain does not
    // set, then applies the blocks from the topmost ancestor down to this one.
    void bind();

    // The highest ancestor below `below` (or the root); null when this object is `below`.
    RenderState* getTopmost(RenderState* below);

protected:
    RenderState();

    // Copies the block (bits included), the name, the texture and the parent.
    void cloneInto(RenderState* target) const;

    std::uint32_t _hash = 0;
    bool _hashDirty = true;
    RefPtr<StateBlock> _state;
    RenderState* _parent = nullptr; // weak: parents own their children
    std::string _name;
    RefPtr<Texture2D> _texture;

private:
    RenderState(const RenderState&) = delete;
    RenderState& operator=(const RenderState&) = delete;
};

} // namespace gx
