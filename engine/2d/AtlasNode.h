#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "renderer/BlendFunc.h"
#include "renderer/EffectBase.h"
#include "renderer/QuadCommand.h"
#include "renderer/TextureAtlas.h"

namespace gx {

class Texture2D;

// Equal-sized items cut from one texture, drawn from a texture atlas in one quad command.
// Subclasses write the atlas's quads in updateAtlasValues; the node keeps the item size,
// how many items fit in a row and a column, and colour and opacity for textures with and
// without premultiplied alpha.
class AtlasNode : public Node, public EffectBase {
public:
    static AtlasNode* create(const std::string& tile, int tileWidth, int tileHeight,
                             GX_AT_MOST(gx::SizeCaps::kAtlasQuads) int itemsToRender);

    AtlasNode();
    ~AtlasNode() override;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithTileFile(const std::string& tile, int tileWidth, int tileHeight,
                          GX_AT_MOST(gx::SizeCaps::kAtlasQuads) int itemsToRender);
    // Fails, with a log line, without a texture, with an item side below 1 or without an atlas.
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight,
                         GX_AT_MOST(gx::SizeCaps::kAtlasQuads) int itemsToRender);

    GX_SCRIPT_SAFE("writes the quads of the node's own string or tiles into its atlas, within its capacity")
    virtual void updateAtlasValues() {}

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    GX_SCRIPT_SAFE("takes the program for the node's texture again") void updateShader() override;

    TextureAtlas* getTextureAtlas() const { return _textureAtlas.get(); }
    void setTextureAtlas(TextureAtlas* atlas) { _textureAtlas.reset(atlas); }
    std::int64_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(std::int64_t quadsToDraw) { _quadsToDraw = quadsToDraw; }
    // Item counts from the texture's size in points instead of pixels.
    void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }
    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }

    // With opacity folded into the colour, the colour given is kept apart from the node's.
    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override;
    void setOpacity(std::uint8_t opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

protected:
    void updateBlendFunc();
    void calculateMaxItems();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Color3B _colorBeforeOpacity{255, 255, 255};
    RefPtr<TextureAtlas> _textureAtlas;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    std::int64_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
    bool _hasEffectCallback = false;
};

} // namespace gx
