#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "renderer/BatchCommand.h"
#include "renderer/BlendFunc.h"
#include "renderer/TextureProtocol.h"

namespace gx {

class Sprite;
class Texture2D;
class TextureAtlas;

// Draws every sprite of its subtree with one batch command: each descendant owns one quad
// of the node's atlas, kept in drawing order (children with negative z before their
// parent, the others after it), and the children are never visited one by one. Children
// must be sprites using the node's texture; other nodes are refused with a log line.
class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr std::int64_t DEFAULT_CAPACITY = 29;

    static SpriteBatchNode* createWithTexture(Texture2D* texture,
                                              GX_AT_MOST(gx::SizeCaps::kAtlasQuads)
                                                  std::int64_t capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* create(const std::string& fileImage,
                                   GX_AT_MOST(gx::SizeCaps::kAtlasQuads)
                                       std::int64_t capacity = DEFAULT_CAPACITY);

    SpriteBatchNode();
    ~SpriteBatchNode() override;

    bool init() override;
    // False for a null texture.
    GX_SCRIPT_SAFE("a new atlas for the batch, sized for the sprites it already has")
    bool initWithTexture(Texture2D* texture,
                         GX_AT_MOST(gx::SizeCaps::kAtlasQuads) std::int64_t capacity = DEFAULT_CAPACITY);
    GX_SCRIPT_SAFE("a new atlas for the batch, sized for the sprites it already has")
    bool initWithFile(const std::string& fileImage,
                      GX_AT_MOST(gx::SizeCaps::kAtlasQuads) std::int64_t capacity = DEFAULT_CAPACITY);

    TextureAtlas* getTextureAtlas() const { return _textureAtlas.get(); }
    void setTextureAtlas(TextureAtlas* atlas);
    // In atlas order.
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChildAtIndex(std::int64_t index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    std::string getDescription() const override;

    // Gives the sprite and its subtree quads at the end of the atlas. Only for a sprite of
    // this node's tree (sprites all the way down from here) not listed yet; others are
    // refused with a log line.
    void appendChild(Sprite* sprite);
    // Takes the quads of the sprite and its subtree out of the atlas.
    void removeSpriteFromAtlas(Sprite* sprite);
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }
    void increaseAtlasCapacity();
    void reserveCapacity(GX_AT_MOST(gx::SizeCaps::kAtlasQuads) std::int64_t newCapacity);
    // For callers that write quads themselves (the sprite may be a stamp outside the tree);
    // an index past the quad count is refused with a log line.
    void insertQuadFromSprite(Sprite* sprite, std::int64_t index);
    // Adds a parentless sprite as a child and lists it without a quad.
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int z, int tag);
    GX_SCRIPT_REFUSED("the batch node's own wiring; its draw orders the atlas")
    std::int64_t rebuildIndexInOrder(Node* parent, std::int64_t index);
    std::int64_t highestAtlasIndexInChild(Sprite* sprite);
    std::int64_t lowestAtlasIndexInChild(Sprite* sprite);
    std::int64_t atlasIndexForChild(Sprite* sprite, int z);

protected:
    void updateBlendFunc();
    // Gives the sprite (then its subtree) the next atlas index, swapping quads into place.
    void updateAtlasIndex(Sprite* sprite, std::int64_t* currentIndex);
    void swap(std::int64_t oldIndex, std::int64_t newIndex);
    bool acceptsChild(Node* child) const;
    // Whether the sprite hangs below this node through sprites only.
    bool isInTree(const Sprite* sprite) const;
    void onChildDetached(Node* child) override;

    RefPtr<TextureAtlas> _textureAtlas;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
    // Not retained: the tree owns them. Only sprites of the tree enter (appendChild,
    // addSpriteWithoutQuad), and each leaves through onChildDetached or removeSpriteFromAtlas.
    std::vector<Sprite*> _descendants;
};

} // namespace gx
