#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "renderer/BatchCommand.h"
#include "renderer/BlendFunc.h"
#include "renderer/TextureProtocol.h"

namespace gx {

class ParticleSystem;
class Texture2D;
class TextureAtlas;

// Draws particle systems that share one texture with one batch command. Every child owns
// a run of the node's atlas as long as its total particles, in child order: child k's run
// starts at the sum of the totals before it (its atlas index). Children write their quads
// straight into their run and are never visited one by one. Children must be particle
// systems; other nodes are refused with a log line.
class ParticleBatchNode : public Node, public TextureProtocol {
public:
    static constexpr int DEFAULT_CAPACITY = 500;

    static ParticleBatchNode*
    createWithTexture(Texture2D* texture,
                      GX_AT_MOST(gx::SizeCaps::kAtlasQuads) int capacity = DEFAULT_CAPACITY);
    static ParticleBatchNode* create(const std::string& imageFile,
                                     GX_AT_MOST(gx::SizeCaps::kAtlasQuads) int capacity = DEFAULT_CAPACITY);

    ParticleBatchNode();
    ~ParticleBatchNode() override;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithTexture(Texture2D* texture, GX_AT_MOST(gx::SizeCaps::kAtlasQuads) int capacity);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithFile(const std::string& imageFile, GX_AT_MOST(gx::SizeCaps::kAtlasQuads) int capacity);

    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    // Places the system's quads at atlas position index, moving the later ones up.
    GX_SCRIPT_REFUSED("the batch node's own wiring; use batchNode:addChild(system)")
    void insertChild(ParticleSystem* system, int index);
    void removeChildAtIndex(int index, bool cleanup);
    void reorderChild(Node* child, int zOrder) override;
    // The children keep the order of their atlas runs.
    void sortAllChildren() override {}
    // Collapses atlas quad index to a point.
    void disableParticle(int particleIndex);
    // Collapses count quads from start on.
    void disableParticles(int start, int count);
    // A child's total changed from oldTotal: its run is taken out and put back at its new
    // length, so every quad it writes stays inside the atlas.
    GX_SCRIPT_REFUSED("the batch node's own wiring; a system's setTotalParticles resizes its run")
    void resizeChildQuads(ParticleSystem* child, int oldTotal);

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas.get(); }
    void setTextureAtlas(TextureAtlas* atlas);

private:
    // Every removal route ends here: the system draws alone again, and its quads go.
    void onChildDetached(Node* child) override;
    // Moves the quads of the systems still children together, in their order, and drops the
    // rest: a system taken away leaves a gap, and several taken away at once (a removal of
    // all) each keep the index they had.
    void packQuads();
    void addChildByTagOrName(ParticleSystem* child, int zOrder, int tag, const std::string& name,
                             bool setTag);
    void updateAllAtlasIndexes();

    RefPtr<TextureAtlas> _textureAtlas;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
};

} // namespace gx
