/*
 * Batches sprites that share one texture into a single atlas, so that a whole subtree goes to the
 * renderer as one command. Adding a child links it into the node tree first, then lists it in
 * _descendants and puts its quad at the end of the atlas. The next visit sorts the children if
 * _reorderChildDirty is set, walks the tree to hand out atlas indices in drawing order, and then
 * draws. Sorting, appending and removing work on the assumption that a sprite's place in
 * _descendants, its atlas index and its quad's slot are the same number, so a change to one has to
 * carry the other two along.
 */
#include "2d/SpriteBatchNode.h"

#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace gx {

namespace {

const char* const kBatchProgram = "ShaderPositionTextureColor";

// Deletes a node whose init failed directly, as it has not been autoreleased yet; a good one is
// handed to the autorelease pool, so a caller that wants to keep it must retain it.
SpriteBatchNode* finish(SpriteBatchNode* node, bool ok) {
    if (!ok) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

} // namespace

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, std::int64_t capacity) {
    auto* node = new (std::nothrow) SpriteBatchNode();
    return finish(node, node->initWithTexture(texture, capacity));
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, std::int64_t capacity) {
    auto* node = new (std::nothrow) SpriteBatchNode();
    return finish(node, node->initWithFile(fileImage, capacity));
}

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() = default;

// Starts on an empty texture; the capacity of 0 is turned into DEFAULT_CAPACITY by
// initWithTexture.
bool SpriteBatchNode::init() {
    auto* texture = new (std::nothrow) Texture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

// Can run again on a node that already has sprites: setTextureAtlas then moves their quads into
// the new atlas.
bool SpriteBatchNode::initWithTexture(Texture2D* texture, std::int64_t capacity) {
    if (!texture)
        return false;
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                  : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    if (capacity <= 0)
        capacity = DEFAULT_CAPACITY;
    // The atlas must hold the sprites already listed: with 40 of them and a requested capacity of
    // 10, it is made for 40.
    capacity = std::max(capacity, static_cast<std::int64_t>(_descendants.size()));
    // The new atlas is set up completely before it replaces the current one, so a failure here
    // leaves the node with the atlas it had.
    auto atlas = RefPtr<TextureAtlas>::adopt(new (std::nothrow) TextureAtlas());
    if (!atlas || !atlas->initWithTexture(texture, capacity))
        return false;
    setTextureAtlas(atlas.get());
    updateBlendFunc();
    _children.reserve(capacity);
    _descendants.reserve(static_cast<std::size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(kBatchProgram, texture));
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, std::int64_t capacity) {
    return initWithTexture(Director::getInstance()->getTextureCache()->addImage(fileImage), capacity);
}

void SpriteBatchNode::setTextureAtlas(TextureAtlas* atlas) {
    if (!atlas) {
        log("SpriteBatchNode::setTextureAtlas: a batch node needs an atlas");
        return;
    }
    if (atlas == _textureAtlas.get())
        return;
    _textureAtlas.reset(atlas);
    // The sprites already listed move their quads over, in the same order.
    atlas->removeAllQuads();
    // Without this a smaller atlas would have no room for the quads of the last sprites.
    if (atlas->getCapacity() < static_cast<std::int64_t>(_descendants.size()))
        atlas->resizeCapacity(static_cast<std::int64_t>(_descendants.size()));
    std::int64_t index = 0;
    for (Sprite* sprite : _descendants) {
        sprite->setTextureAtlas(atlas);
        if (index < atlas->getCapacity()) {
            sprite->setAtlasIndex(index);
            atlas->insertQuad(sprite->getQuad(), index++);
        } else {
            // Reached only if the atlas could not be grown enough; -1 marks a sprite that has no
            // slot.
            sprite->setAtlasIndex(-1);
        }
        sprite->setDirty(true);
    }
}

Texture2D* SpriteBatchNode::getTexture() const {
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    _textureAtlas->setTexture(texture);
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(kBatchProgram, texture));
    updateBlendFunc();
}

// Follows the texture's alpha format, and so overwrites a blend function set earlier through
// setBlendFunc. Without a texture the alpha counts as not premultiplied.
void SpriteBatchNode::updateBlendFunc() {
    const bool premultiplied = getTexture() && getTexture()->hasPremultipliedAlpha();
    _blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setOpacityModifyRGB(premultiplied);
}

std::string SpriteBatchNode::getDescription() const {
    // With a 32-bit int the tag takes at most 11 characters, so the text needs 38 bytes at most,
    // terminator included.
    char text[64];
    std::snprintf(text, sizeof(text), "<SpriteBatchNode | tag = %d>", _tag);
    return text;
}

// Children

bool SpriteBatchNode::acceptsChild(Node* child) const {
    if (!child)
        return false;
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("SpriteBatchNode::addChild: only sprites can be batched");
        return false;
    }
    // Compares the names of the textures, not the objects, so two Texture2D objects with the same
    // name match. If either side has no texture yet, the sprite is accepted.
    if (sprite->getTexture() && getTexture() && sprite->getTexture()->getName() != getTexture()->getName()) {
        log("SpriteBatchNode::addChild: the sprite does not use the batch node's texture");
        return false;
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (!acceptsChild(child))
        return;
    RefPtr<SpriteBatchNode> keep(this); // the child's enter handler may remove this node
    // The parent link has to exist before appendChild runs, because its isInTree check climbs
    // through the parents.
    Node::addChild(child, localZOrder, tag);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!acceptsChild(child))
        return;
    RefPtr<SpriteBatchNode> keep(this); // the child's enter handler may remove this node
    Node::addChild(child, localZOrder, name);
    appendChild(static_cast<Sprite*>(child));
}

// Climbs from the sprite's parent until it meets this node. A node on the way that is not a sprite
// ends the search: a sprite below a plain Node below this one is not in the tree.
bool SpriteBatchNode::isInTree(const Sprite* sprite) const {
    if (!sprite)
        return false;
    for (const Node* node = sprite->getParent(); node; node = node->getParent()) {
        if (node == this)
            return true;
        if (!dynamic_cast<const Sprite*>(node))
            return false;
    }
    return false;
}

void SpriteBatchNode::appendChild(Sprite* sprite) {
    // Only sprites of this tree, once: _descendants keeps no other, so none outlives its entry.
    if (!isInTree(sprite) ||
        std::find(_descendants.begin(), _descendants.end(), sprite) != _descendants.end()) {
        log("SpriteBatchNode::appendChild: the sprite is not a new sprite of this batch node's tree");
        return;
    }
    // The quad goes to the end whatever the sprite's z is; the flag makes the next sortAllChildren
    // move it to its place.
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity())
        increaseAtlasCapacity();
    // Checked a second time because the growth can fail, and inserting into a full atlas must not
    // happen.
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity())
        return; // logged by the growth
    _descendants.push_back(sprite);
    // The new last position doubles as the atlas index: with five sprites listed before, the
    // sprite gets index 5.
    const auto index = static_cast<std::int64_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->getQuad(), index);
    // Descendants follow their parent here even when their z is negative; sorting puts those in
    // front later.
    for (Node* child : sprite->getChildren())
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            appendChild(childSprite);
}

void SpriteBatchNode::onChildDetached(Node* child) {
    Node::onChildDetached(child);
    if (auto* sprite = dynamic_cast<Sprite*>(child))
        removeSpriteFromAtlas(sprite);
}

void SpriteBatchNode::removeChildAtIndex(std::int64_t index, bool cleanup) {
    if (index >= 0 && index < _children.size())
        removeChild(_children.at(index), cleanup);
}

// Does nothing for a sprite that is not listed, so a second call for the same sprite is harmless.
// It does not detach the sprite from its parent.
void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    if (!sprite)
        return;
    auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (it == _descendants.end())
        return; // not one of ours: its quad, if any, is another batch node's
    const std::int64_t index = sprite->getAtlasIndex();
    if (index >= 0 && index < _textureAtlas->getTotalQuads())
        _textureAtlas->removeQuadAtIndex(index);
    sprite->setBatchNode(nullptr);
    // Closes the gap in the numbering: when the sprite at 2 of 0 to 4 goes, those at 3 and 4
    // become 2 and 3. This has to come before the erase, which invalidates the iterator.
    for (auto later = it + 1; later != _descendants.end(); ++later)
        (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
    _descendants.erase(it);
    // Each child is looked up afresh, so the shift just made does not matter to the recursion.
    for (Node* child : sprite->getChildren())
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            removeSpriteFromAtlas(childSprite);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // All at once, before the children go: onChildDetached then finds none of them listed.
    for (Sprite* sprite : _descendants)
        sprite->setBatchNode(nullptr);
    _descendants.clear();
    _textureAtlas->removeAllQuads();
    Node::removeAllChildrenWithCleanup(cleanup);
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder) {
    if (!child || localZOrder == child->getLocalZOrder())
        return;
    Node::reorderChild(child, localZOrder);
}

// Capacity

void SpriteBatchNode::increaseAtlasCapacity() {
    // Grows by about a third: 29 becomes 30 * 4 / 3 = 40. The + 1 lets tiny atlases grow too: 0
    // becomes 1, and 1 becomes 2, where a plain 4 / 3 would round back to the same size.
    const std::int64_t quantity = (_textureAtlas->getCapacity() + 1) * 4 / 3;
    if (!_textureAtlas->resizeCapacity(quantity))
        log("SpriteBatchNode: the atlas cannot grow to %lld quads", static_cast<long long>(quantity));
}

// Only ever grows the atlas; a smaller or equal request is ignored.
void SpriteBatchNode::reserveCapacity(std::int64_t newCapacity) {
    if (newCapacity > _textureAtlas->getCapacity())
        _textureAtlas->resizeCapacity(newCapacity);
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, std::int64_t index) {
    // The sprite may stand outside the tree (a stamp reused for many quads): it is not listed.
    if (!sprite || index < 0 || index > _textureAtlas->getTotalQuads()) {
        log("SpriteBatchNode::insertQuadFromSprite: no sprite, or index %lld outside the %lld quads",
            static_cast<long long>(index), static_cast<long long>(_textureAtlas->getTotalQuads()));
        return;
    }
    // Repeats until there is a free slot and the index lies within the capacity. An index equal to
    // the quad count is allowed and appends.
    while (index >= _textureAtlas->getCapacity() ||
           _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        const std::int64_t before = _textureAtlas->getCapacity();
        increaseAtlasCapacity();
        // An unchanged capacity means the growth failed; without this exit the loop would never
        // end.
        if (_textureAtlas->getCapacity() == before)
            return; // logged by the growth
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->getQuad(), index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int tag) {
    if (!acceptsChild(child) || child->getParent() ||
        std::find(_descendants.begin(), _descendants.end(), child) != _descendants.end()) {
        log("SpriteBatchNode::addSpriteWithoutQuad: the sprite is missing, already has a parent, "
            "or does not use the batch node's texture");
        return this;
    }
    Node::addChild(child, z, tag);
    if (child->getParent() != this)
        return this; // an enter callback took it away again
    // Here z serves both as the child's z order and as its atlas index.
    child->setAtlasIndex(z);
    // Inserts before the first sprite with an index of z or more, which keeps the list ordered by
    // index: with 0, 2 and 5 listed, a z of 3 goes before the 5.
    auto it = std::find_if(_descendants.begin(), _descendants.end(),
                           [z](Sprite* sprite) { return sprite->getAtlasIndex() >= z; });
    _descendants.insert(it, child);
    // Keeps the next visit from sorting, which would renumber the sprites and overwrite the index
    // just given.
    _reorderChildDirty = false;
    return this;
}

// Atlas indices

std::int64_t SpriteBatchNode::rebuildIndexInOrder(Node* parent, std::int64_t index) {
    if (parent == nullptr)
        return index;
    // Numbers negative children, then the parent, then the rest, and returns the next free index.
    // Starting at 3, a sprite with children of z -1 and 0 gives them 3 and 5, takes 4 itself and
    // returns 6. Only the indices change; no quad is moved.
    for (Node* child : parent->getChildren())
        if (child && child->getLocalZOrder() < 0)
            index = rebuildIndexInOrder(child, index);
    // The batch node has no quad of its own, so it uses up no index.
    if (parent != this)
        if (auto* sprite = dynamic_cast<Sprite*>(parent)) {
            sprite->setAtlasIndex(index);
            ++index;
        }
    for (Node* child : parent->getChildren())
        if (child && child->getLocalZOrder() >= 0)
            index = rebuildIndexInOrder(child, index);
    return index;
}

// Follows the last child at each level and returns the index of the sprite where that path ends.
// The -1 for null makes "highest + 1" come out as 0 in atlasIndexForChild.
std::int64_t SpriteBatchNode::highestAtlasIndexInChild(Sprite* sprite) {
    if (!sprite)
        return -1;
    while (!sprite->getChildren().empty()) {
        auto* last = dynamic_cast<Sprite*>(sprite->getChildren().back());
        if (!last)
            break;
        sprite = last;
    }
    return sprite->getAtlasIndex();
}

// The counterpart that follows the first child at each level.
std::int64_t SpriteBatchNode::lowestAtlasIndexInChild(Sprite* sprite) {
    if (!sprite)
        return -1;
    while (!sprite->getChildren().empty()) {
        auto* first = dynamic_cast<Sprite*>(sprite->getChildren().front());
        if (!first)
            break;
        sprite = first;
    }
    return sprite->getAtlasIndex();
}

std::int64_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int z) {
    // Past this check the parent is known to exist and to be either this node or a sprite.
    if (!isInTree(sprite))
        return -1;
    Node* parent = sprite->getParent();
    const auto& siblings = parent->getChildren();
    const std::int64_t i = siblings.getIndex(sprite);
    auto* prev = i > 0 ? dynamic_cast<Sprite*>(siblings.at(i - 1)) : nullptr;
    if (parent == this)
        return i == 0 ? 0 : highestAtlasIndexInChild(prev) + 1;
    auto* parentSprite = static_cast<Sprite*>(parent); // isInTree: every ancestor below us is one
    // A first child with negative z is drawn before its parent and so claims the parent's index;
    // otherwise it comes right after the parent.
    if (i == 0)
        return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    // The previous sibling lies on the other side of the parent, so this sprite is the first one
    // after it. With the parent at 4, the answer is 5.
    if ((prev->getLocalZOrder() < 0) != (z < 0))
        return parentSprite->getAtlasIndex() + 1;
    return highestAtlasIndexInChild(prev) + 1;
}

// Sorting and drawing

void SpriteBatchNode::sortAllChildren() {
    if (!_reorderChildDirty)
        return;
    // Every level must be sorted by z before the indices are handed out, as updateAtlasIndex reads
    // the sign of the first child's z to decide where the parent goes.
    Node::sortAllChildren();
    if (!_children.empty()) {
        for (Node* child : _children)
            child->sortAllChildren();
        // One counter runs through all the subtrees, so their index ranges follow each other
        // without gaps.
        std::int64_t index = 0;
        for (Node* child : _children)
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                updateAtlasIndex(sprite, &index);
    }
    _reorderChildDirty = false;
}

// Example: A at 0 has a child B with z -1 at 1. B is reached first and takes 0, and swap moves A
// to 1; when A's turn comes, it already holds 1 and nothing moves.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, std::int64_t* currentIndex) {
    auto take = [this, currentIndex](Sprite* s) {
        const std::int64_t old = s->getAtlasIndex();
        s->setAtlasIndex(*currentIndex);
        if (old != *currentIndex)
            swap(old, *currentIndex);
        ++*currentIndex;
    };
    const auto& children = sprite->getChildren();
    if (children.empty()) {
        take(sprite);
        return;
    }
    bool taken = false;
    // In sorted children a first z of 0 or more means that none is negative, so the sprite goes
    // before all of them.
    if (children.front()->getLocalZOrder() >= 0) {
        take(sprite);
        taken = true;
    }
    for (Node* child : children) {
        if (!taken && child->getLocalZOrder() >= 0) {
            take(sprite);
            taken = true;
        }
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            updateAtlasIndex(childSprite, currentIndex);
    }
    // All children have negative z, so the sprite is drawn last.
    if (!taken)
        take(sprite);
}

// The sprite taking newIndex already holds it; the one there moves to oldIndex.
void SpriteBatchNode::swap(std::int64_t oldIndex, std::int64_t newIndex) {
    // A script may have set any atlas index on a sprite.
    const auto count = static_cast<std::int64_t>(_descendants.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count ||
        count > _textureAtlas->getTotalQuads()) {
        log("SpriteBatchNode: atlas index %lld is outside the %lld sprites", static_cast<long long>(oldIndex),
            static_cast<long long>(count));
        return;
    }
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    const auto o = static_cast<std::size_t>(oldIndex);
    const auto n = static_cast<std::size_t>(newIndex);
    // Must run before the list entries are exchanged: until then position n still holds the sprite
    // that is being displaced.
    _descendants[n]->setAtlasIndex(oldIndex);
    std::swap(_descendants[o], _descendants[n]);
}

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible)
        return;
    // Sorting comes before drawing so that the quads are in their final order when the command is
    // issued.
    sortAllChildren();
    // Runs before the camera check, so the parent's flags are processed even for a camera that
    // does not see this node.
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera())
        return;
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (_textureAtlas->getTotalQuads() == 0)
        return;
    // The children are not visited, so this is where their transforms are brought up to date,
    // before the command is queued.
    for (Node* child : _children)
        child->updateTransform();
    // The renderer is handed the command's address, which is why it lives in the node and not on
    // the stack.
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas.get(), transform, flags);
    renderer->addCommand(&_batchCommand);
}

} // namespace gx
