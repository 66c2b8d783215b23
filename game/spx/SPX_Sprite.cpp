/*
 * Plays the actions of a shared animation set on the main loop's millisecond clock. The action
 * index picks an action, the frame index one of its entries, and the entry a frame of the set.
 * stepFrame decides when a frame's time is up, nextFrame moves the index and calls the handlers,
 * and draw hands the current frame to the frame node. updateTransform, layoutActionRect and
 * layoutFrameNode must run in that order, since the last uses the transform and the rectangle set
 * by the first two.
 */
#include "game/spx/SPX_Sprite.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "game/spx/SPX_AnimationData.h"
#include "game/spx/SPX_DataCache.h"
#include "game/spx/SPX_FrameNode.h"

SPX_Sprite* SPX_Sprite::create() {
    auto* sprite = new (std::nothrow) SPX_Sprite();
    if (sprite != nullptr && sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

SPX_Sprite::SPX_Sprite() = default;

bool SPX_Sprite::init() {
    if (!gx::Layer::init())
        return false;
    // Positions then refer to the anchor, which layoutFrameNode puts on the frame origin, so
    // placing the sprite places that origin.
    setIgnoreAnchorPointForPosition(false);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

SPX_Sprite::~SPX_Sprite() {
    // The use is given back only if the cache still finds this very set under its file name.
    if (_data != nullptr && SPX_DataCache::findData(_data->fileName) == _data)
        --_data->useCount;
    removeMissingResourceListener();
    removeImagesLoadedListener();
    if (_frameNode)
        _frameNode->attachOwner(nullptr);
}

void SPX_Sprite::listHolds(std::vector<const gx::Ref*>& holds) const {
    gx::Layer::listHolds(holds);
    holds.push_back(_frameNode.get());
}

void SPX_Sprite::setAnimationData(SPX_AnimationData* data) {
    if (data == nullptr)
        return;
    // Counted up before the old set is counted down: when a sole user sets the same cached set
    // again, the count goes 1, 2, 1 and never touches 0.
    ++data->useCount;
    if (_data != nullptr && SPX_DataCache::findData(_data->fileName) == _data)
        --_data->useCount;
    _data = data;
    _flipX = false;
    _flipY = false;
    _frameTimeAccumulator = 0;
    _updateInterval = 0;
    _extraFrameDelay = 0;
    _lastUpdateTime = 0;
    _frameStartTime = 0;
    // The frame node comes first, so that the first set a sprite shows is also laid out.
    if (!_frameNode) {
        _frameNode.reset(SPX_FrameNode::create(this));
        if (_frameNode) {
            addChild(_frameNode.get());
            _frameNode->setPosition(gx::Vec2(0, 0));
        }
    } else {
        _frameNode->attachOwner(this);
    }
    if (!data->fileName.empty()) {
        // The action index carries over to the new set when it fits; index 3 in a set of two
        // actions falls back to 0.
        if (_actionIndex < 0 || static_cast<size_t>(_actionIndex) >= data->actions.size())
            _actionIndex = 0;
        updateTransform();
        layoutActionRect();
        layoutFrameNode();
    }
}

const SPX_Action* SPX_Sprite::currentAction() const {
    if (_data == nullptr || _actionIndex < 0 || static_cast<size_t>(_actionIndex) >= _data->actions.size())
        return nullptr;
    return &_data->actions[static_cast<size_t>(_actionIndex)];
}

const SPX_FrameEntry* SPX_Sprite::currentEntry() const {
    const SPX_Action* action = currentAction();
    // The frame index is not adjusted when the set changes, so it can lie past the entries; on
    // null, stepFrame takes the delay as 0 and moves on.
    if (action == nullptr || _frameIndex < 0 || static_cast<size_t>(_frameIndex) >= action->entries.size())
        return nullptr;
    return &action->entries[static_cast<size_t>(_frameIndex)];
}

const SPX_Frame* SPX_Sprite::currentFrame() const {
    const SPX_FrameEntry* entry = currentEntry();
    if (entry == nullptr || entry->frameIndex < 0 ||
        static_cast<size_t>(entry->frameIndex) >= _data->frames.size())
        return nullptr;
    return &_data->frames[static_cast<size_t>(entry->frameIndex)];
}

void SPX_Sprite::selectAction(const std::string& actionName, int frame) {
    // Remembered before any test, so a request made without data, or for a name this set lacks,
    // can be replayed by applyRequestedAction.
    _requestedAction = actionName;
    _requestedFrame = frame;
    if (_data == nullptr)
        return;
    const int index = _data->getActionIndex(actionName.c_str());
    if (index == -1 || index == _actionIndex)
        return;
    // Makes showFrame rebuild even if both actions begin with the same frame, as their flips may
    // differ.
    _changeAction = true;
    const SPX_Action& action = _data->actions[static_cast<size_t>(index)];
    _transform = action.transform;
    _actionIndex = index;
    _frameIndex = 0;
    if (frame > 0 && static_cast<size_t>(frame) < action.entries.size())
        _frameIndex = frame;
    _actionEnded = false;
    _restartFrameClock = true;
    updateTransform();
    layoutActionRect();
    layoutFrameNode();
}

void SPX_Sprite::applyRequestedAction() {
    selectAction(_requestedAction.empty() ? getActionName(0) : _requestedAction, _requestedFrame);
}

std::string SPX_Sprite::getActionName(int index) const {
    if (_data != nullptr && index >= 0 && static_cast<size_t>(index) < _data->actions.size())
        return _data->actions[static_cast<size_t>(index)].name;
    const SPX_Action* action = currentAction();
    return action != nullptr ? action->name : std::string();
}

int SPX_Sprite::getActionIndex(const std::string& actionName) const {
    return _data != nullptr ? _data->getActionIndex(actionName.c_str()) : -1;
}

int SPX_Sprite::getFrameCount() const {
    const SPX_Action* action = currentAction();
    return action != nullptr ? static_cast<int>(action->entries.size()) : 0;
}

void SPX_Sprite::setFrameIndex(int index) {
    if (index < 0 || index >= getFrameCount())
        return;
    _frameIndex = index;
    _restartFrameClock = true;
    updateTransform();
    layoutActionRect();
    layoutFrameNode();
}

void SPX_Sprite::play() {
    // A new sprite counts as playing although nothing is scheduled until onEnter, so play acts
    // only after a stop.
    if (!_stopped)
        return;
    _stopped = false;
    schedule(GX_SCHEDULE_SELECTOR(SPX_Sprite::stepFrame));
}

void SPX_Sprite::stop() {
    if (_stopped)
        return;
    _stopped = true;
    unschedule(GX_SCHEDULE_SELECTOR(SPX_Sprite::stepFrame));
}

void SPX_Sprite::stopAtFrame(int index) {
    stop();
    if (index >= 0 && index < getFrameCount()) {
        setFrameIndex(index);
        refreshFrame();
    }
}

void SPX_Sprite::playFromFrame(int index) {
    play();
    if (index >= 0 && index < getFrameCount())
        setFrameIndex(index);
}

void SPX_Sprite::setSpeedScale(float scale) {
    _speedScale = scale > 0 ? scale : 0;
}

void SPX_Sprite::setExtraFrameDelay(int milliseconds) {
    _extraFrameDelay = milliseconds;
}

void SPX_Sprite::setUpdateInterval(unsigned int milliseconds) {
    _updateInterval = milliseconds;
}

// Flips and the frame node's rotation are cleared first because each code sets just what it needs.
// Codes 0 to 5 overwrite the sprite's own rotation, while 6 and 7 turn the frame node; code 4, for
// instance, flips x and sets the sprite to 270.
void SPX_Sprite::updateTransform() {
    const SPX_Action* action = currentAction();
    if (action == nullptr)
        return;
    _transform = action->transform;
    if (!_frameNode)
        return;
    _frameNode->setRotation(0);
    _flipX = false;
    _flipY = false;
    switch (_transform) {
    case 0:
        setRotation(0);
        break;
    case 1:
        _flipX = true;
        _flipY = true;
        setRotation(0);
        break;
    case 2:
        _flipX = true;
        setRotation(0);
        break;
    case 3:
        _flipY = true;
        setRotation(0);
        break;
    case 4:
        _flipX = true;
        setRotation(270);
        break;
    case 5:
        setRotation(90);
        break;
    case 6:
        _frameNode->setRotation(270);
        break;
    case 7:
        _flipX = true;
        _frameNode->setRotation(90);
        break;
    default:
        break;
    }
}

// Takes the first usable rectangle of the action's bounds, the file's bounds and the first entry's
// frame. Corners (-20, -80) and (20, 10) give origin (-20, -10) and size 40 by 90, y being turned
// upward.
void SPX_Sprite::layoutActionRect() {
    if (_data == nullptr)
        return;
    const SPX_Action* action = currentAction();
    SPX_Rect r = action != nullptr ? action->bounds : SPX_Rect();
    if (r.isDegenerate())
        r = _data->fileBounds;
    if (r.isDegenerate() && action != nullptr && !action->entries.empty()) {
        const int frame = action->entries.front().frameIndex;
        if (frame >= 0 && static_cast<size_t>(frame) < _data->frames.size())
            r = _data->frames[static_cast<size_t>(frame)].bounds;
    }
    _actionRect = gx::Rect(r.x1, -r.y2, r.width(), r.height());
}

void SPX_Sprite::layoutFrameNode() {
    const gx::Size size = _actionRect.size;
    setContentSize(size);
    // The distance from the lower left corner to the frame origin: (20, 10) for a rectangle at
    // (-20, -10), which in a content size of 40 by 90 makes the anchor about (0.5, 0.11).
    gx::Vec2 p(-_actionRect.origin.x, -_actionRect.origin.y);
    // Mirrored in x, bounds of -10 to 30 run from -30 to 10, so the frame origin lies 30 from the
    // left: -10 + 40.
    if (_transform == 2)
        p.x = _actionRect.origin.x + size.width;
    if (_frameNode)
        _frameNode->setPosition(p);
    // An empty rectangle has no inside to put the anchor in.
    setAnchorPoint(size.width != 0 && size.height != 0 ? gx::Vec2(p.x / size.width, p.y / size.height)
                                                       : gx::Vec2(0, 0));
}

void SPX_Sprite::refreshFrame() {
    if (!isVisible() || !_frameNode)
        return;
    if (const SPX_Frame* frame = currentFrame())
        _frameNode->showFrame(frame, this);
}

void SPX_Sprite::draw(gx::Renderer*, const gx::Mat4&, std::uint32_t) {
    refreshFrame();
}

void SPX_Sprite::visit(gx::Renderer* renderer, const gx::Mat4& parentTransform, std::uint32_t parentFlags) {
    // Held to the end: a handler may remove the sprite, which then draws nothing more. The
    // handlers are called through copies, as one may replace itself.
    const gx::RefPtr<SPX_Sprite> keep(this);
    const gx::Node* parent = getParent();
    // -1 is idle. A countdown of 2 runs its handler on the second visit, and the visit after that
    // takes it from 0 back to -1.
    if (_loadedDataCountdown >= 0 && --_loadedDataCountdown == 0 && _loadedDataHandler) {
        const SpriteHandler handler = _loadedDataHandler;
        handler(this);
    }
    if (_loadedImageCountdown >= 0 && --_loadedImageCountdown == 0 && _loadedImageHandler) {
        const SpriteHandler handler = _loadedImageHandler;
        handler(this);
    }
    if (getParent() != parent)
        return;
    gx::Layer::visit(renderer, parentTransform, parentFlags);
}

void SPX_Sprite::onEnter() {
    gx::Layer::onEnter();
    // onExit unschedules without setting _stopped, so a sprite that was playing resumes when it
    // enters again.
    if (!_stopped)
        schedule(GX_SCHEDULE_SELECTOR(SPX_Sprite::stepFrame));
}

void SPX_Sprite::onExit() {
    gx::Layer::onExit();
    unschedule(GX_SCHEDULE_SELECTOR(SPX_Sprite::stepFrame));
}

void SPX_Sprite::stepFrame(float dt) {
    const gx::RefPtr<SPX_Sprite> keep(this);
    const auto now = static_cast<std::uint32_t>(gx::Director::getInstance()->getMainLoopTime());
    // Unsigned subtraction survives a wrap of the clock: from 4294967290 to 5 it gives 11.
    if (now - _lastUpdateTime < _updateInterval)
        return;
    if (_restartFrameClock) {
        _frameStartTime = now;
        _restartFrameClock = false;
    }
    const SPX_FrameEntry* entry = currentEntry();
    // A negative total would never be reached by the clock: such a frame is left at once.
    const int delay = entry != nullptr ? std::max(0, entry->delay + _extraFrameDelay) : 0;
    // At speed 2 a delay of 100 is over after 50 ms. An update leaves one frame at most and the
    // next one starts at now, so lag is not caught up; at speed 0, frames with a positive delay
    // stay.
    if (_speedScale * static_cast<float>(now - _frameStartTime) >= static_cast<float>(delay)) {
        nextFrame();
        if (_eachFrameHandler) {
            const EachFrameHandler handler = _eachFrameHandler;
            handler(this, _frameTimeAccumulator);
            _frameTimeAccumulator = 0;
        }
        _frameTimeAccumulator += dt;
        _frameStartTime = now;
    }
    _lastUpdateTime = now;
}

void SPX_Sprite::callFrameHandler(const std::string& key, const std::string& actionName, int frame) {
    const auto found = _frameEventHandlers.find(key);
    if (found == _frameEventHandlers.end() || !found->second)
        return;
    // A copy: the handler may replace or remove itself.
    const FrameHandler handler = found->second;
    handler(this, actionName, frame);
}

namespace {

std::string frameKey(const std::string& actionName, int frame) {
    char index[16];
    // The name walk with 3 gives walk__3, the end of that action walk__-1, and the end of any
    // action __-1; 16 bytes hold even the longest int.
    std::snprintf(index, sizeof index, "__%d", frame);
    return actionName + index;
}

} // namespace

void SPX_Sprite::nextFrame() {
    const std::string name = getActionName(_actionIndex);
    const int index = _frameIndex;
    // Called as the frame is left, not when it appears.
    callFrameHandler(frameKey(name, index), name, index);
    _frameIndex = index + 1;
    if (index + 1 < getFrameCount()) {
        _actionEnded = false;
        return;
    }
    // The index wraps before the end handlers run, so an action one of them selects keeps its
    // start frame. Leaving entry 2 of 3 calls the handlers for frame 2, for this action's end and
    // for any action's end.
    _frameIndex = 0;
    _actionEnded = true;
    callFrameHandler(frameKey(name, -1), name, index);
    callFrameHandler(frameKey(std::string(), -1), name, index);
}

void SPX_Sprite::addFrameEventHandler(const FrameHandler& handler, const std::string& actionName, int frame) {
    // A second handler for the same action and frame replaces the first.
    _frameEventHandlers[frameKey(actionName, frame)] = handler;
}

void SPX_Sprite::removeFrameEventHandler(const std::string& actionName, int frame) {
    _frameEventHandlers.erase(frameKey(actionName, frame));
}
