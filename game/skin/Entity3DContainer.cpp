#include "game/skin/Entity3DContainer.h"

#include "base/RefPtr.h"

#include <algorithm>

namespace gx {

namespace {
// Depth per point of screen height.
constexpr float kDepthPerHeight = -1.4268292f;
} // namespace

Entity3DContainer* Entity3DContainer::create() {
    return createAutoreleased<Entity3DContainer>();
}

void Entity3DContainer::sortAllChildren() {
    for (Node* child : _children) {
        const float z = child->getPositionY() * kDepthPerHeight;
        child->setPositionZ(z);
        // A child's height comes from its script: the order is taken within an int.
        child->setLocalZOrder(z == z ? static_cast<int>(std::clamp(z, -2147483520.0f, 2147483520.0f)) : 0);
    }
    Node::sortAllChildren();
}

} // namespace gx
