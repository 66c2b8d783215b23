#include "2d/SpriteBatchNode.h"

#include "2d/Sprite.h"
#include "base/Log.h"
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

const char* const kProgram = "ShaderPositionTextureColor";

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

bool SpriteBatchNode::init() {
    auto* texture = new (std::nothrow) Texture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, std::int64_t capacity) {
    if (!texture)
        return false;
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                  : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    if (capacity <= 0)
        capacity = DEFAULT_CAPACITY;
    _textureAtlas = RefPtr<TextureAtlas>::adopt(new (std::nothrow) TextureAtlas());
    if (!_textureAtlas->initWithTexture(texture, capacity))
        return false;
    updateBlendFunc();
    _children.reserve(capacity);
    _descendants.reserve(static_cast<std::size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(kProgram, texture));
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, std::int64_t capacity) {
    return initWithTexture(Director::getInstance()->getTextureCache()->addImage(fileImage), capacity);
}

void SpriteBatchNode::setTextureAtlas(TextureAtlas* atlas) {
    _textureAtlas.reset(atlas);
}

Texture2D* SpriteBatchNode::getTexture() const {
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    _textureAtlas->setTexture(texture);
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(kProgram, texture));
    updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc() {
    const bool premultiplied = getTexture() && getTexture()->hasPremultipliedAlpha();
    _blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setOpacityModifyRGB(premultiplied);
}

std::string SpriteBatchNode::getDescription() const {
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
    if (sprite->getTexture() && getTexture() && sprite->getTexture()->getName() != getTexture()->getName()) {
        log("SpriteBatchNode::addChild: the sprite does not use the batch node's texture");
        return false;
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (!acceptsChild(child))
        return;
    Node::addChild(child, localZOrder, tag);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!acceptsChild(child))
        return;
    Node::addChild(child, localZOrder, name);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::appendChild(Sprite* sprite) {
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity())
        increaseAtlasCapacity();
    _descendants.push_back(sprite);
    const auto index = static_cast<std::int64_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->getQuad(), index);
    for (Node* child : sprite->getChildren())
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            appendChild(childSprite);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (!child)
        return;
    if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && _children.getIndex(child) >= 0)
        removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeChildAtIndex(std::int64_t index, bool cleanup) {
    if (index >= 0 && index < _children.size())
        removeChild(_children.at(index), cleanup);
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    const std::int64_t index = sprite->getAtlasIndex();
    if (index >= 0 && index < _textureAtlas->getTotalQuads())
        _textureAtlas->removeQuadAtIndex(index);
    sprite->setBatchNode(nullptr);
    auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (it != _descendants.end()) {
        for (auto later = it + 1; later != _descendants.end(); ++later)
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        _descendants.erase(it);
    }
    for (Node* child : sprite->getChildren())
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            removeSpriteFromAtlas(childSprite);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    for (Sprite* sprite : _descendants)
        sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder) {
    if (!child || localZOrder == child->getLocalZOrder())
        return;
    Node::reorderChild(child, localZOrder);
}

// Capacity

void SpriteBatchNode::increaseAtlasCapacity() {
    const std::int64_t quantity = (_textureAtlas->getCapacity() + 1) * 4 / 3;
    if (!_textureAtlas->resizeCapacity(quantity))
        log("SpriteBatchNode: the atlas cannot grow to %lld quads", static_cast<long long>(quantity));
}

void SpriteBatchNode::reserveCapacity(std::int64_t newCapacity) {
    if (newCapacity > _textureAtlas->getCapacity())
        _textureAtlas->resizeCapacity(newCapacity);
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, std::int64_t index) {
    while (index >= _textureAtlas->getCapacity() ||
           _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        const std::int64_t before = _textureAtlas->getCapacity();
        increaseAtlasCapacity();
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
    child->setAtlasIndex(z);
    auto it = std::find_if(_descendants.begin(), _descendants.end(),
                           [z](Sprite* sprite) { return sprite->getAtlasIndex() >= z; });
    _descendants.insert(it, child);
    Node::addChild(child, z, tag);
    _reorderChildDirty = false;
    return this;
}

// Atlas indices

std::int64_t SpriteBatchNode::rebuildIndexInOrder(Node* parent, std::int64_t index) {
    for (Node* child : parent->getChildren())
        if (child && child->getLocalZOrder() < 0)
            index = rebuildIndexInOrder(child, index);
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

std::int64_t SpriteBatchNode::highestAtlasIndexInChild(Sprite* sprite) {
    while (!sprite->getChildren().empty())
        sprite = static_cast<Sprite*>(sprite->getChildren().back());
    return sprite->getAtlasIndex();
}

std::int64_t SpriteBatchNode::lowestAtlasIndexInChild(Sprite* sprite) {
    while (!sprite->getChildren().empty())
        sprite = static_cast<Sprite*>(sprite->getChildren().front());
    return sprite->getAtlasIndex();
}

std::int64_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int z) {
    Node* parent = sprite->getParent();
    const auto& siblings = parent->getChildren();
    const std::int64_t i = siblings.getIndex(sprite);
    auto* prev = i > 0 ? static_cast<Sprite*>(siblings.at(i - 1)) : nullptr;
    if (parent == this)
        return i == 0 ? 0 : highestAtlasIndexInChild(prev) + 1;
    auto* parentSprite = static_cast<Sprite*>(parent);
    if (i == 0)
        return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    if ((prev->getLocalZOrder() < 0) != (z < 0))
        return parentSprite->getAtlasIndex() + 1;
    return highestAtlasIndexInChild(prev) + 1;
}

// Sorting and drawing

void SpriteBatchNode::sortAllChildren() {
    if (!_reorderChildDirty)
        return;
    Node::sortAllChildren();
    if (!_children.empty()) {
        for (Node* child : _children)
            child->sortAllChildren();
        std::int64_t index = 0;
        for (Node* child : _children)
            updateAtlasIndex(static_cast<Sprite*>(child), &index);
    }
    _reorderChildDirty = false;
}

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
    if (children.front()->getLocalZOrder() >= 0) {
        take(sprite);
        taken = true;
    }
    for (Node* child : children) {
        if (!taken && child->getLocalZOrder() >= 0) {
            take(sprite);
            taken = true;
        }
        updateAtlasIndex(static_cast<Sprite*>(child), currentIndex);
    }
    if (!taken)
        take(sprite);
}

// The sprite taking newIndex already holds it; the one there moves to oldIndex.
void SpriteBatchNode::swap(std::int64_t oldIndex, std::int64_t newIndex) {
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    const auto o = static_cast<std::size_t>(oldIndex);
    const auto n = static_cast<std::size_t>(newIndex);
    _descendants[n]->setAtlasIndex(oldIndex);
    std::swap(_descendants[o], _descendants[n]);
}

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible)
        return;
    sortAllChildren();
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
    for (Node* child : _children)
        child->updateTransform();
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas.get(), transform, flags);
    renderer->addCommand(&_batchCommand);
}

} // namespace gx
