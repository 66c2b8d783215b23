#include "game/skin/Entity3DContainer.h"

#include "base/RefPtr.h"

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
        child->setLocalZOrder(static_cast<int>(z));
    }
    Node::sortAllChildren();
}

} // namespace gx
