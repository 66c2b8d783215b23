/*
 * Draws a run of quads from a texture atlas and keeps blending, colour and opacity in step with
 * the texture. Initialising builds the atlas first, because the blend mode, the opacity flag and
 * the item counts are all read from the atlas's texture. After that a texture change goes through
 * setTexture, which sets the blend mode and shader program again. At draw time the node limits the
 * quad count to the atlas and hands its own quad command to the renderer.
 */
#include "2d/AtlasNode.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "director/Director.h"
#include "renderer/EffectType.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace gx {

AtlasNode* AtlasNode::create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender) {
    auto* node = new (std::nothrow) AtlasNode();
    if (!node->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender)) {
        // The node is not autoreleased yet, so a failed one is deleted directly.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

AtlasNode::AtlasNode() = default;

AtlasNode::~AtlasNode() = default;

bool AtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(tile);
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender) {
    if (!texture) {
        log("AtlasNode: no texture");
        return false;
    }
    // Items of no width would divide by zero when the items per row are counted.
    if (tileWidth < 1 || tileHeight < 1) {
        log("AtlasNode: item size %d x %d is below one", tileWidth, tileHeight);
        return false;
    }
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorBeforeOpacity = Color3B(255, 255, 255);
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    // adopt takes over the reference the new atlas was created with, so it is not counted twice.
    auto atlas = RefPtr<TextureAtlas>::adopt(new (std::nothrow) TextureAtlas());
    if (!atlas || !atlas->initWithTexture(texture, itemsToRender)) {
        log("AtlasNode: no texture atlas for %d items", itemsToRender);
        _textureAtlas.reset();
        return false;
    }
    _textureAtlas = atlas;
    // Needs _textureAtlas in place, because it finds the texture through getTexture.
    updateBlendFunc();
    _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
    calculateMaxItems();
    _quadsToDraw = itemsToRender;
    updateEffectProgram([this](GLProgram* program) { setGLProgram(program); });
    return true;
}

Texture2D* AtlasNode::getTexture() const {
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture) {
    if (!_textureAtlas)
        return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
    updateEffectProgram([this](GLProgram* program) { setGLProgram(program); });
    EffectBase::setTexture(texture);
}

void AtlasNode::updateShader() {
    updateEffectProgram([this](GLProgram* program) { setGLProgram(program); });
}

// A premultiplied texture has alpha already multiplied into its colours, so the node's colour must
// carry the opacity too; otherwise opacity stays out of the colour.
void AtlasNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

// Needs a texture and item sides of at least 1. Fractions are cut off, so a part item at the edge
// does not count: a width of 100 with items of 32 gives 3 per row.
void AtlasNode::calculateMaxItems() {
    Texture2D* texture = getTexture();
    const Size size =
        _ignoreContentScaleFactor ? texture->getContentSize() : texture->getContentSizeInPixels();
    _itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    _itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
}

// The given colour is kept unchanged beside the folded one, so repeated opacity changes do not
// darken it step by step. A channel of 200 at opacity 128 becomes 200 * 128 / 255 = 100.
void AtlasNode::setColor(const Color3B& color) {
    _colorBeforeOpacity = color;
    Color3B folded = color;
    if (_isOpacityModifyRGB) {
        folded.r = static_cast<std::uint8_t>(color.r * _displayedOpacity / 255);
        folded.g = static_cast<std::uint8_t>(color.g * _displayedOpacity / 255);
        folded.b = static_cast<std::uint8_t>(color.b * _displayedOpacity / 255);
    }
    Node::setColor(folded);
}

const Color3B& AtlasNode::getColor() const {
    return _isOpacityModifyRGB ? _colorBeforeOpacity : Node::getColor();
}

void AtlasNode::setOpacity(std::uint8_t opacity) {
    // Comes first, since setColor folds with the displayed opacity.
    Node::setOpacity(opacity);
    if (_isOpacityModifyRGB)
        setColor(_colorBeforeOpacity);
}

void AtlasNode::setOpacityModifyRGB(bool modify) {
    // Read before the flag changes, because getColor uses the flag to choose between the kept
    // colour and the node's. Setting it again then folds or unfolds it.
    const Color3B color = getColor();
    _isOpacityModifyRGB = modify;
    setColor(color);
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!_textureAtlas || !getTexture())
        return;
    // The count is the caller's to set: never read past the atlas.
    const auto count = static_cast<int>(std::min(_quadsToDraw, _textureAtlas->getCapacity()));
    // A negative count set by a caller also ends here.
    if (count <= 0)
        return;
    _quadCommand.init(_globalZOrder, getTexture(), _glProgramState, _blendFunc, _textureAtlas->getQuads(),
                      count, transform, flags);
    EffectType* effect = getActiveEffectType();
    if ((effect != nullptr) != _hasEffectCallback) {
        _hasEffectCallback = effect != nullptr;
        if (effect)
            _quadCommand.setDrawCallback([this, effect] { effect->applyEffectUniforms(getGLProgram()); });
        else
            _quadCommand.setDrawCallback(nullptr);
    }
    // The renderer is given a pointer, so the command is a member and not a local that would end
    // with this call.
    renderer->addCommand(&_quadCommand);
}

} // namespace gx
