#include "2d/Node.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/ScriptRefusal.h"
#include "base/SizeCaps.h"

namespace gx {

// The walks over a tree recurse a level at a time, and they reach what a node holds beside its
// children (a stencil, a grid target, a sub item, a layer, a transition's scenes) as they reach
// children. So a part counts as a level, and each part keeps a bound of the levels above it: a
// part knows no holder, and a part taken inside another part's tree (a stencil of a stencil,
// built from the top down) must still see the levels above the outer one.

// A node's user object counts too: no walk of the tree follows it, but its destructor and the
// loop check do, and a chain of user objects made from the bottom up costs the loop check the
// whole chain at each link.
void Node::listNested(const Node* node, std::vector<const Ref*>& nested) {
    node->listHolds(nested);
    node->listNodesHeldThrough(nested);
}

std::uint32_t Node::levelsAbove() const {
    // Up to the root, then down again: each node lies a level below its parent, and no higher
    // than its bound as a part says.
    static std::vector<const Node*> chain;
    chain.clear();
    for (const Node* node = this; node != nullptr; node = node->_parent)
        chain.push_back(node);
    std::uint32_t levels = chain.back()->_levelsAboveAsPart;
    for (auto node = chain.rbegin() + 1; node != chain.rend(); ++node)
        levels = std::max((*node)->_levelsAboveAsPart, levels + 1);
    return levels;
}

bool Node::mayHoldPart(const Node* part, const char* call) const {
    return part == nullptr || fitsTreeDepth(part, true, call);
}

bool Node::fitsTreeDepth(const Node* below, bool asPart, const char* call) const {
    constexpr std::uint32_t cap = SizeCaps::kTreeDepth;
    const std::uint32_t above = levelsAbove() + 1; // this node and the levels above it
    // A subtree that holds nothing beside its children has no parts to mark: its height bound
    // answers without a walk, so an add costs the levels above, not the subtree.
    if (!asPart && below->_holdersBelow == 0 && above + below->_heightBound <= cap &&
        !below->holdsBeyondTree())
        return true;
    // Each node reached at the deepest level a path to it gives (a part may be held twice),
    // walked without recursion and no further than the cap allows. The lists are kept between
    // checks: listHolds never calls out, so no check runs inside another.
    static std::uint32_t walk = 0;
    static std::vector<const Node*> pending;
    static std::vector<const Node*> reached;
    static std::vector<const Ref*> nested;
    const std::uint32_t mark = ++walk;
    pending.clear();
    reached.clear();
    std::uint32_t deepest = 1;
    below->_depthWalk = mark;
    below->_depthLevel = 1;
    pending.push_back(below);
    while (!pending.empty() && above + deepest <= cap) {
        const Node* node = pending.back();
        pending.pop_back();
        reached.push_back(node);
        const std::uint32_t level = node->_depthLevel + 1;
        nested.clear();
        listNested(node, nested);
        for (const Ref* held : nested) {
            const auto* next = dynamic_cast<const Node*>(held);
            if (next == nullptr || (next->_depthWalk == mark && next->_depthLevel >= level))
                continue;
            next->_depthWalk = mark;
            next->_depthLevel = level;
            deepest = std::max(deepest, level);
            pending.push_back(next);
        }
    }
    if (above + deepest > cap) {
        const std::string text = std::string(call) + ": the tree would be deeper than the cap of " +
                                 std::to_string(cap) + " levels (SizeCaps::kTreeDepth); nothing is added";
        log("%s", text.c_str());
        ScriptRefusal::note(text);
        return false;
    }
    // The walk went to the bottom: the subtree's height, parts counted, is known.
    below->_heightBound = deepest;
    // Taken: every part within `below` lies as deep as this walk reached its holder, at least.
    if (asPart)
        below->_levelsAboveAsPart = std::max(below->_levelsAboveAsPart, above);
    for (const Node* node : reached) {
        nested.clear();
        listNested(node, nested);
        const std::uint32_t partLevels = above + node->_depthLevel;
        for (const Ref* held : nested)
            if (const auto* part = dynamic_cast<const Node*>(held); part != nullptr && part->_parent != node)
                part->_levelsAboveAsPart = std::max(part->_levelsAboveAsPart, partLevels);
    }
    return true;
}

} // namespace gx
