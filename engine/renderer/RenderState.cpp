/*
 * Works out the fixed-function state an object draws with from its chain of parents. bind gathers
 * the bits of every block in the chain, restores against them, then applies the blocks root first.
 * Parents are plain pointers, so they must still be alive when bind, getTopmost or a clone walks
 * them.
 */
#include "renderer/RenderState.h"

#include <vector>

#include "renderer/GLStateCache.h"
#include "renderer/StateBlock.h"
#include "renderer/Texture2D.h"

namespace gx {

RenderState::RenderState() : _state(StateBlock::create()) {}

RenderState::~RenderState() = default;

void RenderState::setTexture(Texture2D* texture) {
    if (_texture.get() != texture)
        _texture.reset(texture);
}

void RenderState::setStateBlock(StateBlock* state) {
    _state.reset(state);
}

RenderState* RenderState::getTopmost(RenderState* below) {
    RenderState* state = this;
    if (state == below)
        return nullptr;
    // With pass, technique and material linked upwards, a pass asked with the material as `below`
    // stops at the technique.
    while (state->_parent && state->_parent != below)
        state = state->_parent;
    return state;
}

void RenderState::cloneInto(RenderState* target) const {
    if (_state)
        _state->copyInto(target->_state.get());
    target->_name = _name;
    target->_texture = _texture;
    target->_parent = _parent;
}

void RenderState::bind() {
    if (_texture)
        GL::bindTexture2DWithAlpha(_texture.get());

    // Top-down, so that a pass's own block has the last word.
    std::vector<RenderState*> chain;
    for (RenderState* state = this; state; state = state->_parent)
        chain.push_back(state);
    // The union has to be complete before the restore: blocks with bits 0x1 and 0x4 give 0x5.
    std::int64_t overrideBits = 0;
    for (RenderState* state : chain) {
        if (state->_state)
            overrideBits |= state->_state->getBits();
    }
    StateBlock::restore(overrideBits);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->_state)
            (*it)->_state->bindNoRestore();
    }
}

} // namespace gx
