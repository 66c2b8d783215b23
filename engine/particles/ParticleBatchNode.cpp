/*
 * Draws a group of particle systems with one batch command by keeping their quads in one shared
 * texture atlas. A child's quads form a run that begins at its atlas index and is as long as its
 * total particle count. Runs are numbered in child order, and children are kept sorted by z, so
 * the position in the atlas decides what is drawn on top. Adding, resizing, detaching or
 * reordering a child therefore has to keep three things in step: the child list, the quads and the
 * atlas indexes. Drawing then needs only the atlas, not the children.
 */
#include "particles/ParticleBatchNode.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "director/Director.h"
#include "particles/ParticleSystem.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace gx {

// Returns an autoreleased node, or null when allocation or init fails; a half-initialised node is
// deleted here and not handed out.
ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    auto* node = new (std::nothrow) ParticleBatchNode();
    if (node && node->initWithTexture(texture, capacity)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ParticleBatchNode* ParticleBatchNode::create(const std::string& imageFile, int capacity) {
    auto* node = new (std::nothrow) ParticleBatchNode();
    if (node && node->initWithFile(imageFile, capacity)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// An empty atlas until init gives it a texture: a node a script made with new and never
// initialised draws nothing and takes no quads, where every call read a null atlas.
ParticleBatchNode::ParticleBatchNode() : _textureAtlas(RefPtr<TextureAtlas>::adopt(new TextureAtlas())) {}

// A system someone else still holds draws alone from here on.
ParticleBatchNode::~ParticleBatchNode() {
    // A count above 1 means a holder besides this node's child list. Such a system lives on, so
    // its batch pointer is cleared before it can dangle.
    for (Node* child : _children)
        if (auto* system = dynamic_cast<ParticleSystem*>(child); system && system->getReferenceCount() > 1)
            system->setBatchNode(nullptr);
}

bool ParticleBatchNode::initWithTexture(Texture2D* texture, int capacity) {
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas)
        return false;
    // The atlas is replaced before its own init is tried, so a failed init leaves the new atlas in
    // place, and the old one is not restored.
    _textureAtlas = RefPtr<TextureAtlas>::adopt(atlas);
    if (!atlas->initWithTexture(texture, std::max(capacity, 0)))
        return false;
    _children.reserve(capacity);
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
    return true;
}

bool ParticleBatchNode::initWithFile(const std::string& imageFile, int capacity) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    return initWithTexture(cache ? cache->addImage(imageFile) : nullptr, capacity);
}

void ParticleBatchNode::addChild(Node* child, int zOrder, int tag) {
    // The static_casts to ParticleSystem in the rest of the class rely on this check at the door.
    auto* system = dynamic_cast<ParticleSystem*>(child);
    if (!system) {
        log("ParticleBatchNode: only particle systems can be children");
        return;
    }
    addChildByTagOrName(system, zOrder, tag, std::string(), true);
}

void ParticleBatchNode::addChild(Node* child, int zOrder, const std::string& name) {
    auto* system = dynamic_cast<ParticleSystem*>(child);
    if (!system) {
        log("ParticleBatchNode: only particle systems can be children");
        return;
    }
    addChildByTagOrName(system, zOrder, 0, name, false);
}

// Node adds the child at the back of the list, and the rotate then brings it to its z position.
// With z values 0, 0, 5 and a new child of z 0, position is 2, so the order becomes 0, 0, new, 5.
void ParticleBatchNode::addChildByTagOrName(ParticleSystem* child, int zOrder, int tag,
                                            const std::string& name, bool setTag) {
    const bool first = _children.empty();
    const BlendFunc childBlend = child->getBlendFunc();
    // After every child of the same z.
    ssize_t position = _children.size();
    for (ssize_t i = 0; i < _children.size(); ++i) {
        if (_children.at(i)->getLocalZOrder() > zOrder) {
            position = i;
            break;
        }
    }
    const ssize_t before = _children.size();
    if (setTag)
        Node::addChild(child, zOrder, tag);
    else
        Node::addChild(child, zOrder, name);
    // Without this return the rotate would move whichever child happened to be last.
    if (_children.size() != before + 1 || child->getParent() != this)
        return; // refused by the node, with its log line
    // One command draws all the children with one blend function, and the first child sets it.
    if (first)
        _blendFunc = childBlend;
    std::rotate(_children.begin() + position, _children.end() - 1, _children.end());

    // The new run starts where the previous child's ends: index 100 with 50 particles gives 150.
    // The front child starts at 0.
    int atlasIndex = 0;
    if (position > 0) {
        auto* previous = static_cast<ParticleSystem*>(_children.at(position - 1));
        atlasIndex = previous->getAtlasIndex() + previous->getTotalParticles();
    }
    insertChild(child, atlasIndex);
    child->setBatchNode(this);
}

void ParticleBatchNode::insertChild(ParticleSystem* system, int index) {
    if (system == nullptr || index < 0) {
        log("ParticleBatchNode::insertChild: no system, or a negative index");
        return;
    }
    const int total = system->getTotalParticles();
    system->setAtlasIndex(index);
    TextureAtlas* atlas = _textureAtlas.get();
    if (atlas->getTotalQuads() + total > atlas->getCapacity()) {
        // Grows to exactly what is needed: 100 quads in use plus 20 new ones with room for 110
        // gives 120, and the fill below blanks 100 to 119.
        const std::int64_t capacity = atlas->getTotalQuads() + total;
        if (!atlas->resizeCapacity(capacity)) {
            log("ParticleBatchNode: the atlas cannot grow to %lld quads", static_cast<long long>(capacity));
            // Indexes are renumbered even though the quads found no room, so a run may now reach
            // past the atlas. That is why resizeChildQuads, packQuads and disableParticles check
            // their ranges first.
            updateAllAtlasIndexes();
            return;
        }
        atlas->fillWithEmptyQuadsFromIndex(capacity - total, total);
    }
    if (std::int64_t{index} + total != atlas->getTotalQuads())
        atlas->moveQuadsFromIndex(index, std::int64_t{index} + total);
    atlas->increaseTotalQuadsWith(total);
    updateAllAtlasIndexes();
}

// Call it once the system already reports its new total; oldTotal is the length of the run still
// in the atlas. The old run is taken out and a new one inserted at the same index.
void ParticleBatchNode::resizeChildQuads(ParticleSystem* child, int oldTotal) {
    if (child == nullptr || oldTotal < 0) {
        log("ParticleBatchNode::resizeChildQuads: no system, or a negative total");
        return;
    }
    TextureAtlas* atlas = _textureAtlas.get();
    const int index = child->getAtlasIndex();
    if (std::int64_t{index} + oldTotal <= atlas->getTotalQuads()) {
        atlas->removeQuadsAtIndex(index, oldTotal);
        // Removing 20 of 100 quads leaves a total of 80, and this blanks the freed slots 80 to 99.
        atlas->fillWithEmptyQuadsFromIndex(atlas->getTotalQuads(), oldTotal);
    }
    insertChild(child, index);
    const int total = child->getTotalParticles();
    if (std::int64_t{index} + total <= atlas->getCapacity())
        atlas->fillWithEmptyQuadsFromIndex(index, total);
    atlas->getQuads(); // every quad moved: all of them go up with the next draw
}

void ParticleBatchNode::removeChildAtIndex(int index, bool cleanup) {
    if (index < 0 || index >= _children.size())
        return;
    removeChild(_children.at(index), cleanup);
}

void ParticleBatchNode::onChildDetached(Node* child) {
    Node::onChildDetached(child);
    auto* system = dynamic_cast<ParticleSystem*>(child);
    // A system that has no batch node, or another one, has no run here to give back.
    if (!system || system->getBatchNode() != this)
        return;
    system->setBatchNode(nullptr);
    // packQuads keeps a run for every system in the child list, so the detached one must have left
    // the list by now.
    packQuads();
}

// Closes the gaps between runs. With runs of 10, 20 and 30 quads at 0, 10 and 30, losing the
// middle one moves the last from 30 to 10; index ends at 40 and the 20 quads behind it are
// dropped.
void ParticleBatchNode::packQuads() {
    TextureAtlas* atlas = _textureAtlas.get();
    int index = 0;
    for (Node* child : _children) {
        auto* system = static_cast<ParticleSystem*>(child);
        const int total = system->getTotalParticles();
        const int from = system->getAtlasIndex();
        // Only forward: every run behind this one is still where it was.
        if (from > index && from + total <= atlas->getTotalQuads())
            atlas->moveQuadsFromIndex(from, total, index);
        system->setAtlasIndex(index);
        index += total;
    }
    const std::int64_t unused = atlas->getTotalQuads() - index;
    if (unused > 0) {
        atlas->removeQuadsAtIndex(index, unused);
        // insertChild blanks slots only when it grows the atlas, so those freed here must already
        // be blank when they are reused.
        atlas->fillWithEmptyQuadsFromIndex(index, unused);
    }
}

void ParticleBatchNode::reorderChild(Node* child, int zOrder) {
    if (!child || zOrder == child->getLocalZOrder())
        return;
    const ssize_t oldIndex = _children.getIndex(child);
    if (oldIndex < 0)
        return;
    // The child goes behind all others whose z is not greater, and is itself left out of the
    // search.
    ssize_t newIndex = _children.size();
    for (ssize_t i = 0; i < _children.size(); ++i) {
        if (_children.at(i) != child && _children.at(i)->getLocalZOrder() > zOrder) {
            newIndex = i;
            break;
        }
    }
    // newIndex was counted with the child still in its old place. Moving A from z 0 to 1 among A,
    // B, C with z 0, 1, 2 finds C at 2, which becomes 1 once A is lifted out: B, A, C.
    if (oldIndex < newIndex)
        --newIndex;
    if (newIndex != oldIndex) {
        auto* system = static_cast<ParticleSystem*>(child);
        if (oldIndex < newIndex)
            std::rotate(_children.begin() + oldIndex, _children.begin() + oldIndex + 1,
                        _children.begin() + newIndex + 1);
        else
            std::rotate(_children.begin() + newIndex, _children.begin() + oldIndex,
                        _children.begin() + oldIndex + 1);
        // Read before the renumbering overwrites it, as the move below needs both the old and the
        // new start.
        const int oldAtlasIndex = system->getAtlasIndex();
        updateAllAtlasIndexes();
        _textureAtlas->moveQuadsFromIndex(oldAtlasIndex, system->getTotalParticles(),
                                          system->getAtlasIndex());
        system->updateWithNoTime();
    }
    child->setLocalZOrder(zOrder);
}

// Only renumbers: totals of 10, 20 and 30 give 0, 10 and 30. Moving the quads to match is the
// caller's part.
void ParticleBatchNode::updateAllAtlasIndexes() {
    int index = 0;
    for (Node* child : _children) {
        auto* system = static_cast<ParticleSystem*>(child);
        system->setAtlasIndex(index);
        index += system->getTotalParticles();
    }
}

void ParticleBatchNode::disableParticle(int particleIndex) {
    disableParticles(particleIndex, 1);
}

// start counts from the beginning of the atlas, not of one system's run. The sum is taken in 64
// bits so that large arguments cannot overflow past the check.
void ParticleBatchNode::disableParticles(int start, int count) {
    if (start < 0 || count <= 0 || std::int64_t{start} + count > _textureAtlas->getCapacity())
        return;
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads() + start;
    for (int i = 0; i < count; ++i) {
        // With all four corners at the same x and y the quad has no area and shows nothing, yet
        // keeps its slot, so no other index shifts.
        for (V3F_C4B_T2F* vertex : {&quads[i].tl, &quads[i].bl, &quads[i].tr, &quads[i].br}) {
            vertex->vertices.x = 0.0f;
            vertex->vertices.y = 0.0f;
        }
    }
}

void ParticleBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera())
        return;
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    // The children are not visited: their quads are drawn from the atlas by this one call.
    draw(renderer, _modelViewTransform, flags);
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void ParticleBatchNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (_textureAtlas->getTotalQuads() == 0)
        return;
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas.get(), transform, flags);
    // The renderer receives the address of a member, so the node has to stay alive until the
    // command has been executed.
    renderer->addCommand(&_batchCommand);
}

Texture2D* ParticleBatchNode::getTexture() const {
    return _textureAtlas->getTexture();
}

void ParticleBatchNode::setTexture(Texture2D* texture) {
    _textureAtlas->setTexture(texture);
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
    // Only the premultiplied default is switched for a texture with straight alpha; any other
    // blend function stays. Nothing here switches back for a later premultiplied texture.
    if (texture && !texture->hasPremultipliedAlpha() && _blendFunc == BlendFunc::ALPHA_PREMULTIPLIED)
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void ParticleBatchNode::setTextureAtlas(TextureAtlas* atlas) {
    // Null is ignored because the other methods use the atlas without checking it.
    if (atlas)
        _textureAtlas.reset(atlas);
}

} // namespace gx
