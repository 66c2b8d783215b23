/*
 * Looks up nodes by name below a given node, either collecting every match or returning the first.
 */
#include "2d/NodeSearch.h"

#include "2d/Node.h"

namespace gx {
namespace utils {

std::vector<Node*> findChildren(const Node& node, const std::string& name) {
    std::vector<Node*> found;
    node.enumerateChildren(name, [&found](Node* child) {
        found.push_back(child);
        return false;
    });
    return found;
}

Node* findChild(Node* levelRoot, const std::string& name) {
    if (levelRoot == nullptr || name.empty())
        return nullptr;
    // A direct child wins over anything deeper.
    if (Node* child = levelRoot->getChildByName(name))
        return child;
    // Depth first: a match deep under the first child wins over a grandchild under the second.
    for (Node* child : levelRoot->getChildren()) {
        if (Node* found = findChild(child, name))
            return found;
    }
    return nullptr;
}

} // namespace utils
} // namespace gx
