// The sprite as one quad of a batch node's atlas: attaching, dirty marking, and writing
// the quad from the transform to the batch node.
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace gx {

// Batched, the sprite is drawn from the atlas, so its coordinates must be measured against the
// atlas's texture. Its own texture serves in every other mode, and also while no atlas is set.
Texture2D* Sprite::quadTexture() const {
    if (_renderMode == RenderMode::QUAD_BATCHNODE && _textureAtlas)
        return _textureAtlas->getTexture();
    return _texture.get();
}

void Sprite::setTextureAtlas(TextureAtlas* atlas) {
    _textureAtlas.reset(atlas);
}

// Attaching only links the sprite to the node and its atlas; the quad is placed later by
// updateTransform. Passing null undoes batch mode, and a nine-slice sprite then keeps its mode and
// mesh.
void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
    _batchNode.reset(batchNode);
    if (batchNode) {
        _renderMode = RenderMode::QUAD_BATCHNODE;
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas.reset(batchNode->getTextureAtlas());
        return;
    }
    if (_renderMode != RenderMode::SLICE9) {
        // A mesh sprite leaves as a quad: its triangles must be the quad's, not the mesh's.
        _renderMode = RenderMode::QUAD;
        useQuadTriangles();
    }
    _atlasIndex = -1;
    _textureAtlas.reset();
    _recursiveDirty = false;
    setDirty(false);
    // Batching left the corners in the batch node's space. They go back to the sprite's own space:
    // offset (2, 3) with a 10 x 20 rect spans (2, 3) to (12, 23).
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0);
    _quad.br.vertices = Vec3(x2, y1, 0);
    _quad.tl.vertices = Vec3(x1, y2, 0);
    _quad.tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::updateBatchColor() {
    // Index -1 means no slot in the atlas, so there is no quad to overwrite and the sprite is only
    // flagged.
    if (_atlasIndex == -1)
        setDirty(true);
    else if (_textureAtlas)
        _textureAtlas->updateQuad(_quad, _atlasIndex); // the quad is the atlas's, colours aside
}

void Sprite::setDirtyRecursively(bool dirty) {
    _recursiveDirty = dirty;
    setDirty(dirty);
    for (Node* child : _children)
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            sprite->setDirtyRecursively(true);
}

void Sprite::markBatchTransformDirty() {
    // The flag stays up until updateTransform clears it, so a setPosition followed by a
    // setRotation walks the subtree once, not twice.
    if (_recursiveDirty)
        return;
    _recursiveDirty = true;
    setDirty(true);
    // Descendants build their quads on this sprite's transform, so they go stale with it.
    if (!_children.empty())
        setDirtyRecursively(true);
}

// Flags the sprite ancestors below the batch node too, because sortAllChildren turns back at a
// sprite whose flag is clear and would not reach this one. Ancestors that are not sprites are
// passed over.
void Sprite::setReorderChildDirtyRecursively() {
    if (_reorderChildDirty)
        return;
    _reorderChildDirty = true;
    const Node* batchNode = _batchNode.peek();
    for (Node* node = _parent; node && node != batchNode; node = node->getParent())
        if (auto* sprite = dynamic_cast<Sprite*>(node))
            sprite->setReorderChildDirtyRecursively();
}

void Sprite::updateTransform() {
    if (_dirty) {
        const Node* batchNode = _batchNode.peek();
        // A sprite directly under the batch node has no parent sprite: its own node transform is
        // already relative to the batch node.
        auto* parentSprite = (_parent && _parent != batchNode) ? dynamic_cast<Sprite*>(_parent) : nullptr;
        // The atlas slot stays occupied while hidden, so the corners collapse to one point and the
        // quad covers no area. Child sprites read _shouldBeHidden from their parent and collapse
        // as well.
        if (!_visible || (parentSprite && parentSprite->_shouldBeHidden)) {
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = Vec3();
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (parentSprite)
                Mat4::multiply(parentSprite->_transformToBatch, getNodeToParentTransform(),
                               &_transformToBatch);
            else
                _transformToBatch = getNodeToParentTransform();
            // The texture coordinates carry the flips; exchanging the corners as well
            // would flip the picture back.
            placeBatchQuad();
            setTextureCoords(_rect, &_quad);
        }
        if (_textureAtlas && _atlasIndex >= 0)
            _textureAtlas->updateQuad(_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    // Runs for a clean sprite too, since a child may be dirty on its own. It comes last because
    // children read the _transformToBatch and _shouldBeHidden settled above.
    Node::updateTransform();
}

// Transform setters: the node's change, then the batched quad is rewritten.

void Sprite::setScaleX(float scaleX) {
    Node::setScaleX(scaleX);
    markBatchTransformDirty();
}

void Sprite::setScaleY(float scaleY) {
    Node::setScaleY(scaleY);
    markBatchTransformDirty();
}

void Sprite::setScale(float scale) {
    Node::setScale(scale);
    markBatchTransformDirty();
}

void Sprite::setScale(float scaleX, float scaleY) {
    Node::setScale(scaleX, scaleY);
    markBatchTransformDirty();
}

void Sprite::setPosition(const Vec2& position) {
    Node::setPosition(position);
    markBatchTransformDirty();
}

void Sprite::setPosition(float x, float y) {
    Node::setPosition(x, y);
    markBatchTransformDirty();
}

void Sprite::setPositionZ(float positionZ) {
    // The depth reaches the batch through placeBatchQuad, which copies _positionZ into each
    // corner.
    Node::setPositionZ(positionZ);
    markBatchTransformDirty();
}

void Sprite::setSkewX(float skewX) {
    Node::setSkewX(skewX);
    markBatchTransformDirty();
}

void Sprite::setSkewY(float skewY) {
    Node::setSkewY(skewY);
    markBatchTransformDirty();
}

void Sprite::setAnchorPoint(const Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    markBatchTransformDirty();
}

void Sprite::setVisible(bool visible) {
    // Visibility counts as a transform change here, because updateTransform is what collapses or
    // restores the quad.
    Node::setVisible(visible);
    markBatchTransformDirty();
}

void Sprite::setRotation(float rotation) {
    Node::setRotation(rotation);
    markBatchTransformDirty();
}

void Sprite::setRotationSkewX(float rotationX) {
    Node::setRotationSkewX(rotationX);
    markBatchTransformDirty();
}

void Sprite::setRotationSkewY(float rotationY) {
    Node::setRotationSkewY(rotationY);
    markBatchTransformDirty();
}

// Children of a batched sprite join the batch node's atlas.

namespace {

// Only sprites can be drawn by a batch node; anything else would be silently lost.
bool acceptsChild(Sprite* parent, Node* child) {
    if (!child)
        return false;
    if (parent->getBatchNode() && !dynamic_cast<Sprite*>(child)) {
        log("Sprite::addChild: a batched sprite takes only sprites as children");
        return false;
    }
    return true;
}

} // namespace

void Sprite::addChild(Node* child, int localZOrder, int tag) {
    if (!acceptsChild(this, child))
        return;
    RefPtr<Sprite> keep(this); // the child's enter handler may remove this node
    Node::addChild(child, localZOrder, tag);
    appendToBatch(child);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!acceptsChild(this, child))
        return;
    RefPtr<Sprite> keep(this); // the child's enter handler may remove this node
    Node::addChild(child, localZOrder, name);
    appendToBatch(child);
}

// Only once the child is ours: the batch node takes nothing that is not in its tree.
void Sprite::appendToBatch(Node* child) {
    SpriteBatchNode* batchNode = _batchNode.get();
    // The enter handler run by Node::addChild may already have moved the child elsewhere. The cast
    // below relies on acceptsChild having turned away nodes that are not sprites.
    if (!batchNode || child->getParent() != this)
        return;
    batchNode->appendChild(static_cast<Sprite*>(child));
    if (!_reorderChildDirty)
        setReorderChildDirtyRecursively();
}

void Sprite::onChildDetached(Node* child) {
    Node::onChildDetached(child);
    if (SpriteBatchNode* batchNode = _batchNode.get())
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            batchNode->removeSpriteFromAtlas(sprite);
}

void Sprite::reorderChild(Node* child, int localZOrder) {
    SpriteBatchNode* batchNode = _batchNode.get();
    // A raised flag means a reorder is already pending, so several moves before the next sort
    // notify the batch node once.
    if (batchNode && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

void Sprite::sortAllChildren() {
    if (!_reorderChildDirty)
        return;
    Node::sortAllChildren();
    // A batched subtree is sorted as a whole, as its descendants share one atlas; each child
    // sprite returns at once if its own flag is clear.
    if (_batchNode.peek())
        for (Node* child : _children)
            child->sortAllChildren();
}

void Sprite::placeBatchQuad() {
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    const float* m = _transformToBatch.m;
    // The matrix is column-major: m[12] and m[13] hold the translation. With scale 2 and
    // translation (100, 50), the corner (2, 3) lands on (104, 56).
    auto place = [&](float x, float y) {
        return Vec3(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13], _positionZ);
    };
    _quad.bl.vertices = place(x1, y1);
    _quad.br.vertices = place(x2, y1);
    _quad.tr.vertices = place(x2, y2);
    _quad.tl.vertices = place(x1, y2);
}

} // namespace gx
