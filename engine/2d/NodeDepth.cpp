#include "2d/Node.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/NestingWalk.h"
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
    static std::vector<const Node*> reached;
    const std::uint32_t deepest = walkNesting(
        below, above < cap ? cap - above : 0,
        [](const Node* node) -> NestingMarks& { return node->_depthMarks; },
        [](const Node* node, std::vector<const Node*>& next) {
            static std::vector<const Ref*> nested;
            nested.clear();
            listNested(node, nested);
            for (const Ref* held : nested)
                if (const auto* part = dynamic_cast<const Node*>(held))
                    next.push_back(part);
        },
        reached);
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
    static std::vector<const Ref*> nested;
    for (const Node* node : reached) {
        nested.clear();
        listNested(node, nested);
        const std::uint32_t partLevels = above + node->_depthMarks.level;
        for (const Ref* held : nested)
            if (const auto* part = dynamic_cast<const Node*>(held); part != nullptr && part->_parent != node)
                part->_levelsAboveAsPart = std::max(part->_levelsAboveAsPart, partLevels);
    }
    return true;
}

} // namespace gx
