#pragma once

#include <string>
#include <vector>

namespace gx {

class Node;

namespace utils {

// Every node that Node::enumerateChildren reports for the name, in that order (not retained).
std::vector<Node*> findChildren(const Node& node, const std::string& name);
// The root's child of that name, else the first hit in each child's subtree in child
// order; never the root itself. Null for a null root or an empty name.
Node* findChild(Node* levelRoot, const std::string& name);

} // namespace utils
} // namespace gx
