/*
 * Keeps one letter's quad in a label's texture atlas in step with its node: updateTransform
 * rewrites the corners when the node is dirty, and updateColor rewrites the four vertex colours.
 * Both write at _atlasIndex through _textureAtlas, which the factories set to null, so nothing is
 * uploaded until an atlas is assigned.
 */
#include "2d/LabelLetter.h"

#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <new>

namespace gx {

LabelLetter* LabelLetter::create() {
    auto* letter = new (std::nothrow) LabelLetter();
    if (!letter->init()) {
        delete letter;
        return nullptr;
    }
    letter->_textureAtlas = nullptr;
    letter->autorelease();
    return letter;
}

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* letter = new (std::nothrow) LabelLetter();
    if (!letter->initWithTexture(texture, rect)) {
        delete letter;
        return nullptr;
    }
    letter->_textureAtlas = nullptr;
    // Called on Sprite by name, because this class's own setVisible only changes the quad's alpha.
    letter->Sprite::setVisible(false); // the label's page atlas draws the quad
    letter->autorelease();
    return letter;
}

void LabelLetter::setVisible(bool visible) {
    _letterVisible = visible;
    updateColor();
}

void LabelLetter::updateTransform() {
    if (_dirty) {
        _transformToBatch = getNodeToParentTransform();
        placeBatchQuad();
        if (_textureAtlas && _atlasIndex >= 0)
            _textureAtlas->updateQuad(_quad, _atlasIndex);
        _recursiveDirty = false;
        _dirty = false;
    }
    Node::updateTransform();
}

void LabelLetter::updateColor() {
    if (!_textureAtlas || _atlasIndex < 0)
        return;
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b,
                  _letterVisible ? _displayedOpacity : 0);
    if (_opacityModifyRGB) {
        // Premultiplies by alpha: red 200 at alpha 128 gives 100.39, stored as 100. A hidden
        // letter has alpha 0, so all its channels become 0.
        color.r = static_cast<std::uint8_t>(color.r * color.a / 255.0f);
        color.g = static_cast<std::uint8_t>(color.g * color.a / 255.0f);
        color.b = static_cast<std::uint8_t>(color.b * color.a / 255.0f);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
    _textureAtlas->updateQuad(_quad, _atlasIndex);
}

} // namespace gx
