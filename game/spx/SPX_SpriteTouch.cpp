/*
 * Measures the frames and actions of a sprite's animation data and turns touches into handler
 * calls. The measuring methods start from _data with _actionIndex and _frameIndex, and two of
 * them, getFrameSize and getActionKeyPoint, may also write those indices. The data has y growing
 * downwards while nodes have it growing upwards, so rectangles change sign on the way out. hitTest
 * decides whether a touch lands on the sprite; onTouchBegan and onTouchEnded ask it, while
 * onTouchMoved and onTouchCancelled pass their touch on unchecked.
 */
#include "game/spx/SPX_Sprite.h"

#include <algorithm>
#include <cmath>

#include "2d/Sprite.h"
#include "event/Touch.h"
#include "game/spx/SPX_AnimationData.h"
#include "game/spx/SPX_FrameNode.h"

std::string SPX_Sprite::getSource() const {
    return _data != nullptr ? _data->fileName : std::string();
}

// An index out of range is reset to 0 in the sprite itself, so asking for the size can change the
// current action or frame. When there is nothing to measure, _touchSize comes back as it is, with
// no scale applied even if unscaled is false.
gx::Size SPX_Sprite::getFrameSize(bool unscaled) {
    if (_data == nullptr || _data->actions.empty())
        return _touchSize;
    if (_actionIndex < 0 || static_cast<size_t>(_actionIndex) >= _data->actions.size())
        _actionIndex = 0;
    const SPX_Action& action = _data->actions[static_cast<size_t>(_actionIndex)];
    if (action.entries.empty() || _data->frames.empty())
        return _touchSize;
    if (_frameIndex < 0 || static_cast<size_t>(_frameIndex) >= action.entries.size())
        _frameIndex = 0;
    int frame = action.entries[static_cast<size_t>(_frameIndex)].frameIndex;
    // A frame the data lacks is replaced by frame 0 here; getMaxFrameHeight skips such an entry
    // and createFrameNode gives up on it.
    if (frame < 0 || static_cast<size_t>(frame) >= _data->frames.size())
        frame = 0;
    const SPX_Rect& bounds = _data->frames[static_cast<size_t>(frame)].bounds;
    if (unscaled)
        return gx::Size(bounds.width(), bounds.height());
    return gx::Size(bounds.width() * getScaleX(), bounds.height() * getScaleY());
}

float SPX_Sprite::getMaxFrameHeight(bool unscaled) const {
    const SPX_Action* action = currentAction();
    if (action == nullptr)
        return 0;
    float scale = 1;
    // The sprite's scale is multiplied by its direct parent's only; ancestors further up don't
    // count.
    if (!unscaled)
        scale = getScaleY() * (getParent() != nullptr ? getParent()->getScaleY() : 1.0f);
    float highest = 0;
    for (const SPX_FrameEntry& entry : action->entries) {
        if (entry.frameIndex < 0 || static_cast<size_t>(entry.frameIndex) >= _data->frames.size())
            continue;
        highest =
            std::max(highest, _data->frames[static_cast<size_t>(entry.frameIndex)].bounds.height() * scale);
        // Dropping the fraction at each step still gives the whole part of the greatest height:
        // 10.6 leaves 10, then 10.9 beats 10 and leaves 10 again.
        highest = std::trunc(highest);
    }
    return highest;
}

// Without data or without a name the answer is the stored _actionRect; a name the data doesn't
// know gives an empty rectangle instead.
gx::Rect SPX_Sprite::getActionRect(const std::string& actionName) const {
    if (_data == nullptr || actionName.empty())
        return _actionRect;
    const int index = _data->getActionIndex(actionName.c_str());
    if (index < 0)
        return gx::Rect();
    const SPX_Rect& r = _data->actions[static_cast<size_t>(index)].bounds;
    // The lower edge y2 in downward coordinates becomes the origin in upward ones: a y2 of 20
    // gives an origin y of -20.
    return gx::Rect(r.x1, -r.y2, r.width(), r.height());
}

// A known action name is more than a lookup key: it becomes the sprite's current action and stays
// so after the call. An unknown name leaves the current action in place and searches that one. A
// missing key gives (0, 0), the same as a key point at the origin.
gx::Vec2 SPX_Sprite::getActionKeyPoint(const std::string& key, const std::string& actionName) {
    if (_data == nullptr)
        return gx::Vec2(0, 0);
    if (!actionName.empty()) {
        const int index = _data->getActionIndex(actionName.c_str());
        if (index >= 0)
            _actionIndex = index;
    }
    const SPX_Action* action = currentAction();
    if (action == nullptr)
        return gx::Vec2(0, 0);
    const auto found = action->keyPoints.find(key);
    if (found == action->keyPoints.end())
        return gx::Vec2(0, 0);
    return gx::Vec2(static_cast<float>(found->second.first), static_cast<float>(found->second.second));
}

gx::Vec2 SPX_Sprite::flipPoint(const gx::Vec2& point) const {
    return gx::Vec2(_flipX ? -point.x : point.x, _flipY ? -point.y : point.y);
}

// Hands over the animation data and the current action by name; flips, scale and handlers are not
// passed on here.
SPX_Sprite* SPX_Sprite::clone() const {
    SPX_Sprite* copy = create();
    if (copy == nullptr)
        return nullptr;
    copy->setAnimationData(_data);
    copy->selectAction(getActionName(_actionIndex), 0);
    return copy;
}

// Builds a still picture of one frame without touching the sprite's own indices. An unknown action
// name falls back to the current action. frameIndex is a position in the action's entries, not in
// _data->frames, and becomes 0 when out of range.
SPX_FrameNode* SPX_Sprite::createFrameNode(const std::string& actionName, int frameIndex) {
    SPX_FrameNode* node = SPX_FrameNode::create(this);
    if (node == nullptr || _data == nullptr)
        return nullptr;
    int actionIndex = _actionIndex;
    if (!actionName.empty()) {
        const int found = _data->getActionIndex(actionName.c_str());
        if (found >= 0)
            actionIndex = found;
    }
    if (actionIndex < 0 || static_cast<size_t>(actionIndex) >= _data->actions.size())
        return nullptr;
    const SPX_Action& action = _data->actions[static_cast<size_t>(actionIndex)];
    if (action.entries.empty())
        return nullptr;
    if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= action.entries.size())
        frameIndex = 0;
    const int frame = action.entries[static_cast<size_t>(frameIndex)].frameIndex;
    if (frame < 0 || static_cast<size_t>(frame) >= _data->frames.size())
        return nullptr;
    for (const auto& element : _data->frames[static_cast<size_t>(frame)].elements) {
        SPX_ElementLayout layout;
        // An element with no layout or no image is left out, so the node may hold only part of the
        // frame.
        if (!SPX_FrameNode::layoutElement(*_data, *element, &layout))
            continue;
        gx::Sprite* sprite = gx::Sprite::create(layout.imagePath, layout.clip);
        if (sprite == nullptr)
            continue;
        // With the anchor in the middle, flipping each image in place and mirroring its centre
        // mirrors the whole frame about the origin: under _flipX a centre at (10, 5) goes to (-10,
        // 5).
        sprite->setAnchorPoint(gx::Vec2(0.5f, 0.5f));
        sprite->setFlippedX(_flipX);
        sprite->setFlippedY(_flipY);
        sprite->setPosition(flipPoint(layout.center));
        node->addChild(sprite);
    }
    return node;
}

// Goes straight to the present frame node. With no node the call has no effect, as nothing is
// stored here for later; the same holds for the three setters below.
void SPX_Sprite::setDiscolored(bool discolored) {
    if (_frameNode)
        _frameNode->setDiscolored(discolored);
}

void SPX_Sprite::setHSB(float hue, float saturation, float brightness) {
    if (_frameNode)
        _frameNode->setHSB(hue, saturation, brightness);
}

void SPX_Sprite::setShaderWhiteEnabled(bool enabled) {
    if (_frameNode)
        _frameNode->setShaderWhiteEnabled(enabled);
}

void SPX_Sprite::setShaderWhiteRate(float rate) {
    if (_frameNode)
        _frameNode->setShaderWhiteRate(rate);
}

// Works in the parent's coordinates, the space getBoundingBox uses, so a sprite without a parent
// is never hit. A hidden ancestor rules out a hit, but the sprite's own visibility is not looked
// at. The area tested is the touch size when there is no frame, the bounding box when the frame
// has no collision rectangles, and otherwise those rectangles one by one.
bool SPX_Sprite::hitTest(gx::Touch* touch) {
    gx::Node* parent = getParent();
    if (parent == nullptr)
        return false;
    for (gx::Node* ancestor = parent; ancestor != nullptr; ancestor = ancestor->getParent())
        if (!ancestor->isVisible())
            return false;
    const float scaleX = getScaleX();
    const float scaleY = getScaleY();
    gx::Vec2 location = parent->convertToNodeSpace(touch->getLocation());
    // Both kinds of area built from a frame below add this same offset, so without mirroring it
    // cancels out. Change it in all three places or in none.
    location.x += _actionRect.origin.x * scaleX;
    location.y += _actionRect.origin.y * scaleY;
    const gx::Rect box = getBoundingBox();
    const SPX_Frame* frame = currentFrame();
    if (frame == nullptr) {
        if (_touchSize.width == 0 || _touchSize.height == 0)
            return false;
        gx::Rect area = box;
        area.origin.x -= _touchSize.width / 2;
        area.origin.y -= _touchSize.height / 2;
        return area.containsPoint(location);
    }
    if (frame->collisionRects.empty()) {
        gx::Rect area = box;
        area.origin.x += _actionRect.origin.x * scaleX;
        area.origin.y += _actionRect.origin.y * scaleY;
        return area.containsPoint(location);
    }
    const bool mirrored = _transform == 2;
    // Goes with the negated x values below. With an origin x of -30, a width of 100 and a scale of
    // 1, the point moves by -100 + 60 = -40.
    if (mirrored)
        location.x += (-_actionRect.size.width - 2 * _actionRect.origin.x) * scaleX;
    const SPX_Rect& bounds = frame->bounds;
    // Taken by value, so mirroring changes a copy and not the animation data.
    for (SPX_Rect c : frame->collisionRects) {
        if (mirrored) {
            const float w = c.width();
            c.x1 = -(c.x1 + w);
            c.x2 = -(c.x2 + w);
        }
        // Heights are counted up from the frame's lower edge: with bounds.y2 at 20 and c.y2 at 5,
        // the area starts 15 units above it, before scale and action offset.
        const gx::Rect area(box.origin.x + (c.x1 - bounds.x1 + _actionRect.origin.x) * scaleX,
                            box.origin.y + (bounds.y2 - c.y2 + _actionRect.origin.y) * scaleY,
                            c.width() * scaleX, c.height() * scaleY);
        if (area.containsPoint(location))
            return true;
    }
    return false;
}

bool SPX_Sprite::onTouchBegan(gx::Touch* touch, gx::Event*) {
    if (!isTouchEnabled() || !hitTest(touch))
        return false;
    if (_touchHandler) {
        // The handler may drop the last reference to the sprite or set another handler. Holding
        // the sprite and calling a copy keeps both alive until the call returns.
        const gx::RefPtr<SPX_Sprite> keep(this);
        const TouchHandler handler = _touchHandler;
        handler(this, touch->getLocation(), "began");
    }
    // The touch is claimed even when no handler is set.
    return true;
}

void SPX_Sprite::onTouchMoved(gx::Touch* touch, gx::Event*) {
    if (_touchHandler) {
        const gx::RefPtr<SPX_Sprite> keep(this);
        const TouchHandler handler = _touchHandler;
        handler(this, touch->getLocation(), "moved");
    }
}

// A release off the sprite reports neither a click nor "ended". On the sprite the click comes
// first, and _touchHandler is read only afterwards, so a change made by the click handler already
// counts.
void SPX_Sprite::onTouchEnded(gx::Touch* touch, gx::Event*) {
    if (!hitTest(touch))
        return;
    const gx::RefPtr<SPX_Sprite> keep(this);
    if (_clickHandler) {
        const SpriteHandler handler = _clickHandler;
        handler(this);
    }
    if (_touchHandler) {
        const TouchHandler handler = _touchHandler;
        handler(this, touch->getLocation(), "ended");
    }
}

void SPX_Sprite::onTouchCancelled(gx::Touch* touch, gx::Event*) {
    if (_touchHandler) {
        const gx::RefPtr<SPX_Sprite> keep(this);
        const TouchHandler handler = _touchHandler;
        handler(this, touch->getLocation(), "cancelled");
    }
}
