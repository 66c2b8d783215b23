/*
 * Shows a frame's tile elements as child sprites, slot i standing for element i. showFrame lays
 * out each element from the owner's animation data, reuses or makes the slot's sprite, then
 * applies the stored colour effects and the owner's flips. The sprite and image lists run in
 * parallel and must keep one length. A repeated call for the same frame returns early unless the
 * owner's change flag is raised or the remembered frame was cleared, which attachOwner and a
 * departing child do.
 */
#include "game/spx/SPX_FrameNode.h"

#include "2d/Sprite.h"
#include "game/spx/SPX_AnimationData.h"
#include "game/spx/SPX_Frame.h"
#include "game/spx/SPX_Sprite.h"
#include "game/spx/SPX_TileElement.h"
#include "renderer/EffectBase.h"

SPX_FrameNode* SPX_FrameNode::create(SPX_Sprite* owner) {
    auto* node = new (std::nothrow) SPX_FrameNode();
    if (node != nullptr && node->init(owner)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool SPX_FrameNode::init(SPX_Sprite* /*owner*/) {
    if (!gx::Node::init())
        return false;
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

SPX_FrameNode::~SPX_FrameNode() {
    // Done here rather than left to the base destructor, where virtual calls no longer reach this
    // class and its slot lists are already gone.
    removeAllChildrenWithCleanup(true);
}

bool SPX_FrameNode::layoutElement(const SPX_AnimationData& data, const SPX_Element& element,
                                  SPX_ElementLayout* out) {
    const auto* tileElement = dynamic_cast<const SPX_TileElement*>(&element);
    if (tileElement == nullptr || tileElement->tileIndex < 0 ||
        static_cast<size_t>(tileElement->tileIndex) >= data.tiles.size())
        return false;
    const SPX_RecordList& tile = data.tiles[static_cast<size_t>(tileElement->tileIndex)];
    // Grid tiles keep no clip rectangles, so only clip lists can be shown.
    if (tile.kind != 2 || tileElement->clipIndex < 0 ||
        static_cast<size_t>(tileElement->clipIndex) >= tile.clips.size() || tile.imageIndex < 0 ||
        static_cast<size_t>(tile.imageIndex) >= data.images.size())
        return false;
    const SPX_Rect& clip = tile.clips[static_cast<size_t>(tileElement->clipIndex)];
    const float w = clip.width();
    const float h = clip.height();
    out->imagePath = data.imagePath(static_cast<size_t>(tile.imageIndex));
    out->clip = gx::Rect(clip.x1, clip.y1, w, h);
    // y is turned upward by the negation: a 20 by 40 clip at element position (5, 8) has its
    // centre at (15, -28).
    out->center = gx::Vec2(tileElement->x + w / 2, -(tileElement->y + h / 2));
    return true;
}

void SPX_FrameNode::showFrame(const SPX_Frame* frame, SPX_Sprite* owner) {
    if (frame == nullptr || owner == nullptr)
        return;
    if (frame == _frame && !owner->getChangeAction())
        return;
    owner->setChangeAction(false);
    _frame = frame;
    const size_t elementCount = frame->elements.size();
    _tileSprites.reserve(elementCount);
    // Counted before the loop adds slots: an index below it may hold a sprite to reuse, one at or
    // above it cannot.
    const size_t present = _tileSprites.size();
    for (size_t i = elementCount; i < present; ++i)
        if (_tileSprites[i] != nullptr)
            _tileSprites[i]->setVisible(false);

    const SPX_AnimationData* data = owner->getAnimationData();
    for (size_t i = 0; i < elementCount; ++i) {
        SPX_ElementLayout layout;
        if (data == nullptr || !layoutElement(*data, *frame->elements[i], &layout)) {
            // What an earlier frame showed here does not belong to this one.
            if (i < present && _tileSprites[i] != nullptr)
                _tileSprites[i]->setVisible(false);
            continue;
        }
        gx::Sprite* sprite = i < present ? _tileSprites[i] : nullptr;
        if (sprite != nullptr) {
            sprite->setVisible(true);
            // Most frames cut the same image: a texture lookup by path costs far more than
            // the rectangle.
            if (_slotImages[i] != layout.imagePath) {
                sprite->setTexture(layout.imagePath);
                _slotImages[i] = layout.imagePath;
            }
            sprite->setTextureRect(layout.clip);
        } else {
            // Slots line up with the elements: a skipped element keeps an empty slot, which a
            // later frame with a tile there fills.
            while (_tileSprites.size() <= i) {
                // With two slots present, elements 2 and 3 skipped and element 4 a tile, this adds
                // slots 2 to 4, and 2 and 3 stay null.
                _tileSprites.push_back(nullptr);
                _slotImages.emplace_back();
            }
            sprite = gx::Sprite::create(layout.imagePath, layout.clip);
            // Kept only once it is a child: the slot does not retain it.
            if (sprite == nullptr || !tryAddChild(sprite))
                continue;
            _tileSprites[i] = sprite;
            _slotImages[i] = layout.imagePath;
        }
        applyEffects(sprite);
        sprite->setAnchorPoint(gx::Vec2(0.5f, 0.5f));
        sprite->setFlippedX(owner->getFlipX());
        sprite->setFlippedY(owner->getFlipY());
        // Flipping the picture alone would leave it in its unflipped place, so the centre is
        // mirrored too: under flipX (15, -28) becomes (-15, -28).
        sprite->setPosition(owner->flipPoint(layout.center));
    }
}

void SPX_FrameNode::attachOwner(SPX_Sprite* /*owner*/) {
    // The owner is not stored, as showFrame is handed it each time. Clearing the frame also drops
    // a pointer into the former set.
    _frame = nullptr;
}

void SPX_FrameNode::onChildDetached(gx::Node* child) {
    gx::Node::onChildDetached(child);
    for (size_t i = 0; i < _tileSprites.size(); ++i) {
        if (_tileSprites[i] == child) {
            // The slot holds a bare pointer, so it is emptied before it can dangle; forgetting the
            // frame as well makes showFrame rebuild even when the same frame comes again.
            _tileSprites[i] = nullptr;
            _slotImages[i].clear();
            _frame = nullptr;
        }
    }
}

void SPX_FrameNode::applyEffects(gx::Sprite* sprite) const {
    sprite->setShaderWhiteEnabled(_whiteEnabled);
    sprite->setShaderWhiteRate(_whiteRate);
    sprite->setDiscolored(_discolored);
    sprite->setEffectColorMatrix(_hsbEnabled ? _colorMatrix : nullptr);
}

void SPX_FrameNode::setShaderWhiteEnabled(bool enabled) {
    _whiteEnabled = enabled;
    for (gx::Sprite* sprite : _tileSprites)
        if (sprite != nullptr)
            sprite->setShaderWhiteEnabled(enabled);
}

void SPX_FrameNode::setShaderWhiteRate(float rate) {
    _whiteRate = rate;
    for (gx::Sprite* sprite : _tileSprites)
        if (sprite != nullptr)
            sprite->setShaderWhiteRate(rate);
}

void SPX_FrameNode::setHSB(float hue, float saturation, float brightness) {
    // Any non-zero part builds the matrix before the sprites get it; with (0, 0, 0) they get null
    // and the old numbers stay unused.
    _hsbEnabled = hue != 0 || saturation != 0 || brightness != 0;
    if (_hsbEnabled)
        gx::EffectBase::buildHSBColorMatrix(_colorMatrix, hue, saturation, brightness);
    for (gx::Sprite* sprite : _tileSprites)
        if (sprite != nullptr)
            sprite->setEffectColorMatrix(_hsbEnabled ? _colorMatrix : nullptr);
}
