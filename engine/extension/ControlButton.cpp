/*
 * Shows one title node and one background sprite chosen by the current state, and turns touches
 * into state changes and control events. Titles, colours, labels and sprites are kept per state,
 * with STATE_NORMAL as the fallback; relayout() picks the entries for _state, sizes the background
 * and then fits the button around both nodes. The per-state setters store a value and call
 * relayout() when it concerns the current state. The tables and the two current pointers retain
 * their nodes separately. Touch handlers change the highlight before they fire an event, so
 * actions see the new state.
 */
#include "extension/ControlButton.h"

#include "2d/Label.h"
#include "2d/LabelProtocol.h"
#include "actions/ActionScale.h"
#include "base/Log.h"
#include "math/Rect.h"
#include "ui/Scale9Sprite.h"

#include <new>

namespace gx {
namespace extension {

namespace {

constexpr float kZoomDuration = 0.05f;
constexpr int kTitleZOrder = 1;

// Autoreleases a button whatever its initialiser answered.
ControlButton* keep(ControlButton* button) {
    if (button)
        button->autorelease();
    return button;
}

// Both sides must be zero: 120 by 0 counts as a preferred size, whose missing height relayout()
// takes from the title.
bool isZero(const Size& size) {
    return size.width == 0.0f && size.height == 0.0f;
}

} // namespace

ControlButton* ControlButton::create() {
    return createAutoreleased<ControlButton>();
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite) {
    auto* button = new (std::nothrow) ControlButton();
    if (button)
        button->initWithLabelAndBackgroundSprite(label, backgroundSprite);
    return keep(button);
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    auto* button = new (std::nothrow) ControlButton();
    if (button)
        button->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize);
    return keep(button);
}

ControlButton* ControlButton::create(ui::Scale9Sprite* sprite) {
    auto* button = new (std::nothrow) ControlButton();
    if (button)
        button->initWithBackgroundSprite(sprite);
    return keep(button);
}

ControlButton::ControlButton() = default;

ControlButton::~ControlButton() {
    // A node on show can be held twice, by the current pointer and by its table, so both
    // references are given back. The setters store no null in the tables, hence no test there.
    if (_titleLabel)
        _titleLabel->release();
    if (_backgroundSprite)
        _backgroundSprite->release();
    for (auto& entry : _titleLabels)
        entry.second->release();
    for (auto& entry : _backgroundSprites)
        entry.second->release();
}

std::string ControlButton::getDescription() const {
    return "ControlButton";
}

bool ControlButton::init() {
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Helvetica", 12),
                                            ui::Scale9Sprite::create());
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite) {
    // Both nodes are checked before anything is changed, so a refusal leaves the button as it was.
    if (!mayHold(label, "ControlButton::initWithLabelAndBackgroundSprite") ||
        !mayHold(backgroundSprite, "ControlButton::initWithLabelAndBackgroundSprite"))
        return false;
    if (!Control::init())
        return false;
    // Set after Control::init(), whose setters already call relayout() on this class and must find
    // it idle; from here on the setters below really lay the button out.
    _initialised = true;
    _isPushed = false;
    setAdjustBackgroundImage(true);
    setPreferredSize(Size());
    _zoomOnTouchDown = true;
    _scaleRatio = 1.1f;

    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));

    setTitleLabel(label);
    setBackgroundSprite(backgroundSprite);

    setColor(Color3B(255, 255, 255));
    setOpacity(255);
    setOpacityModifyRGB(true);

    // Only a node that shows a text has a title to start from.
    auto* text = dynamic_cast<LabelProtocol*>(label);
    // The title is read back from the label, so a text given to a creator arrives by way of its
    // label. An empty text stores no title, and relayout() then leaves the label's own string
    // alone.
    setTitleForState(text ? text->getString() : std::string(), STATE_NORMAL);
    setTitleColorForState(label ? label->getColor() : Color3B(255, 255, 255), STATE_NORMAL);
    setTitleLabelForState(label, STATE_NORMAL);
    setBackgroundSpriteForState(backgroundSprite, STATE_NORMAL);

    setLabelAnchorPoint(Vec2(0.5f, 0.5f));
    relayout();
    return true;
}

bool ControlButton::initWithBackgroundSprite(ui::Scale9Sprite* sprite) {
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Arial", 30), sprite);
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                        float fontSize) {
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont(title, fontName, fontSize),
                                            ui::Scale9Sprite::create());
}

void ControlButton::setOpacity(std::uint8_t opacity) {
    Control::setOpacity(opacity);
    for (auto& entry : _backgroundSprites)
        entry.second->setOpacity(opacity);
    for (auto& entry : _titleLabels)
        entry.second->setOpacity(opacity);
}

void ControlButton::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    Control::updateDisplayedOpacity(parentOpacity);
    for (auto& entry : _backgroundSprites)
        entry.second->updateDisplayedOpacity(parentOpacity);
    for (auto& entry : _titleLabels)
        entry.second->updateDisplayedOpacity(parentOpacity);
}

// The colour reaches the title labels too, but the next relayout() gives the shown label its
// state's title colour again; a lasting title colour goes through setTitleColorForState().
void ControlButton::setColor(const Color3B& color) {
    Control::setColor(color);
    for (auto& entry : _backgroundSprites)
        entry.second->setColor(color);
    for (auto& entry : _titleLabels)
        entry.second->setColor(color);
}

void ControlButton::updateDisplayedColor(const Color3B& parentColor) {
    Control::updateDisplayedColor(parentColor);
    for (auto& entry : _backgroundSprites)
        entry.second->updateDisplayedColor(parentColor);
    for (auto& entry : _titleLabels)
        entry.second->updateDisplayedColor(parentColor);
}

void ControlButton::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    relayout();
}

void ControlButton::setSelected(bool selected) {
    Control::setSelected(selected);
    relayout();
}

void ControlButton::setHighlighted(bool highlighted) {
    // Set before the base call, which runs relayout() and so reads _state.
    _state = highlighted ? STATE_HIGHLIGHTED : STATE_NORMAL;
    Control::setHighlighted(highlighted);
    // A zoom still running would compete with the new one for the scale; the tag finds it.
    if (Action* zoom = getActionByTag(kZoomActionTag))
        stopAction(zoom);
    relayout();
    if (_zoomOnTouchDown) {
        // With the ratio 1.1 a press grows the button to 1.1 and a release brings it back to 1.0.
        // Both are absolute scales, so a scale set on the button itself gives way to them.
        const float scale = highlighted && _enabled && !_selected ? _scaleRatio : 1.0f;
        Action* zoom = ScaleTo::create(kZoomDuration, scale);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

void ControlButton::setAdjustBackgroundImage(bool adjustBackgroundImage) {
    _adjustBackgroundImage = adjustBackgroundImage;
    relayout();
}

void ControlButton::setPreferredSize(const Size& size) {
    // A zero size lets the background follow the title and margins; any other size fixes it. The
    // size is also kept for sprites registered later, which receive it in
    // setBackgroundSpriteForState().
    if (isZero(size)) {
        _adjustBackgroundImage = true;
    } else {
        _adjustBackgroundImage = false;
        for (auto& entry : _backgroundSprites)
            entry.second->setPreferredSize(size);
    }
    _preferredSize = size;
    relayout();
}

void ControlButton::setMargins(int marginH, int marginV) {
    _marginV = marginV;
    _marginH = marginH;
    relayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& labelAnchorPoint) {
    // Kept because setTitleLabelForState() centres the anchor of the label it stores; relayout()
    // then applies this value again.
    _labelAnchorPoint = labelAnchorPoint;
    if (_titleLabel)
        _titleLabel->setAnchorPoint(labelAnchorPoint);
}

bool ControlButton::mayHold(const Node* node, const char* operation) const {
    if (holdWouldCloseLoop(this, node)) {
        log("%s: the node is the button or holds it, a cycle", operation);
        return false;
    }
    return mayHoldPart(node, operation);
}

void ControlButton::listHolds(std::vector<const Ref*>& holds) const {
    // Names the references the button retains beyond the base's, so anything new it retains
    // belongs here too. Entries can be null, and a node on show can appear twice, matching its two
    // references.
    Control::listHolds(holds);
    holds.push_back(_titleLabel);
    holds.push_back(_backgroundSprite);
    for (const auto& entry : _titleLabels)
        holds.push_back(entry.second);
    for (const auto& entry : _backgroundSprites)
        holds.push_back(entry.second);
}

// Changes the label on show, not the table: relayout() calls this with the table's entry, so a
// label set here directly lasts until the next relayout().
bool ControlButton::setTitleLabel(Node* label) {
    if (label == _titleLabel)
        return true;
    if (!mayHold(label, "ControlButton::setTitleLabel"))
        return false;
    // Retained before the old label is released, since that release could free the new one, for
    // instance when it is a child of the old.
    if (label)
        label->retain();
    if (_titleLabel)
        _titleLabel->release();
    _titleLabel = label;
    return true;
}

bool ControlButton::setBackgroundSprite(ui::Scale9Sprite* sprite) {
    if (sprite == _backgroundSprite)
        return true;
    if (!mayHold(sprite, "ControlButton::setBackgroundSprite"))
        return false;
    if (sprite)
        sprite->retain();
    if (_backgroundSprite)
        _backgroundSprite->release();
    _backgroundSprite = sprite;
    return true;
}

std::string ControlButton::getTitleForState(ControlStateFlag state) {
    auto found = _titles.find(state);
    if (found != _titles.end())
        return found->second;
    found = _titles.find(STATE_NORMAL);
    return found != _titles.end() ? found->second : std::string();
}

void ControlButton::setTitleForState(const std::string& title, ControlStateFlag state) {
    // An empty title removes the entry instead of being stored, so the state falls back: with
    // "Play" for STATE_NORMAL, an empty title for STATE_HIGHLIGHTED shows "Play".
    _titles.erase(state);
    if (!title.empty())
        _titles[state] = title;
    if (state == _state)
        relayout();
}

Color3B ControlButton::getTitleColorForState(ControlStateFlag state) const {
    auto found = _titleColors.find(state);
    if (found != _titleColors.end())
        return found->second;
    found = _titleColors.find(STATE_NORMAL);
    return found != _titleColors.end() ? found->second : Color3B(255, 255, 255);
}

void ControlButton::setTitleColorForState(const Color3B& color, ControlStateFlag state) {
    _titleColors[state] = color;
    if (state == _state)
        relayout();
}

Node* ControlButton::getTitleLabelForState(ControlStateFlag state) {
    auto found = _titleLabels.find(state);
    if (found != _titleLabels.end() && found->second)
        return found->second;
    found = _titleLabels.find(STATE_NORMAL);
    return found != _titleLabels.end() ? found->second : nullptr;
}

void ControlButton::setTitleLabelForState(Node* label, ControlStateFlag state) {
    if (!mayHold(label, "ControlButton::setTitleLabelForState"))
        return;
    // Held across the removal: the node given may be the one it replaces.
    RefPtr<Node> keep(label);
    auto found = _titleLabels.find(state);
    if (found != _titleLabels.end()) {
        Node* previous = found->second;
        _titleLabels.erase(found);
        removeChild(previous, true);
        // Gives back the table's reference, apart from the one held as parent. _titleLabel may
        // still point here, with a reference of its own, until a relayout() replaces it.
        previous->release();
    }
    if (label) {
        label->retain();
        _titleLabels[state] = label;
        // Hidden until relayout() picks it, so a label for another state does not show over the
        // current one.
        label->setVisible(false);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        if (!label->getParent())
            addChild(label, kTitleZOrder);
    }
    if (state == _state)
        relayout();
}

void ControlButton::setTitleTTFForState(const std::string& fontName, ControlStateFlag state) {
    // Builds a new label from the state's title, or the normal one, at size 12, so a different
    // size must be set after the font.
    setTitleLabelForState(Label::createWithSystemFont(getTitleForState(state), fontName, 12), state);
}

const std::string& ControlButton::getTitleTTFForState(ControlStateFlag state) {
    static const std::string none;
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label ? label->getSystemFontName() : none;
}

void ControlButton::setTitleTTFSizeForState(float size, ControlStateFlag state) {
    // A state without its own label gets the normal one here, so the size then changes for every
    // state that falls back to it.
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state)))
        label->setSystemFontSize(size);
}

float ControlButton::getTitleTTFSizeForState(ControlStateFlag state) {
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label ? label->getSystemFontSize() : 0.0f;
}

void ControlButton::setTitleBMFontForState(const std::string& fntFile, ControlStateFlag state) {
    setTitleLabelForState(
        Label::createWithBMFont(fntFile, getTitleForState(state), TextHAlignment::LEFT, 0, Vec2()), state);
}

const std::string& ControlButton::getTitleBMFontForState(ControlStateFlag state) {
    static const std::string none;
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label ? label->getBMFontFilePath() : none;
}

ui::Scale9Sprite* ControlButton::getBackgroundSpriteForState(ControlStateFlag state) {
    auto found = _backgroundSprites.find(state);
    if (found != _backgroundSprites.end() && found->second)
        return found->second;
    found = _backgroundSprites.find(STATE_NORMAL);
    return found != _backgroundSprites.end() ? found->second : nullptr;
}

void ControlButton::setBackgroundSpriteForState(ui::Scale9Sprite* sprite, ControlStateFlag state) {
    if (!mayHold(sprite, "ControlButton::setBackgroundSpriteForState"))
        return;
    // Keeps the sprite alive when it is already this state's entry: the removal below could
    // otherwise drop its last reference.
    RefPtr<ui::Scale9Sprite> keep(sprite);
    auto found = _backgroundSprites.find(state);
    if (found != _backgroundSprites.end()) {
        ui::Scale9Sprite* previous = found->second;
        _backgroundSprites.erase(found);
        removeChild(previous, true);
        previous->release();
    }
    if (sprite) {
        sprite->retain();
        _backgroundSprites[state] = sprite;
        sprite->setVisible(false);
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        if (!sprite->getParent())
            addChild(sprite, sprite->getLocalZOrder());
        if (!isZero(_preferredSize)) {
            // A different size first, so that the sprite lays itself out again.
            sprite->setPreferredSize(Size(_preferredSize.width + 1, _preferredSize.height + 1));
            sprite->setPreferredSize(_preferredSize);
        }
    }
    if (state == _state)
        relayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, ControlStateFlag state) {
    setBackgroundSpriteForState(ui::Scale9Sprite::createWithSpriteFrame(spriteFrame), state);
}

void ControlButton::relayout() {
    if (!_initialised)
        return;
    // The old nodes are hidden while the pointers still reach them; further down the pointers move
    // to the current state's nodes.
    if (_titleLabel) {
        _titleLabel->setVisible(false);
        _titleLabel->setAnchorPoint(_labelAnchorPoint);
    }
    if (_backgroundSprite)
        _backgroundSprite->setVisible(false);

    _currentTitle = getTitleForState(_state);
    _currentTitleColor = getTitleColorForState(_state);
    setTitleLabel(getTitleLabelForState(_state));

    // A provisional centre from the old size. Both nodes need the same position for the union
    // below; the final one is set once the new size is known.
    const Vec2 centre(_contentSize.width / 2, _contentSize.height / 2);
    if (auto* text = dynamic_cast<LabelProtocol*>(_titleLabel); text && !_currentTitle.empty())
        text->setString(_currentTitle);
    if (_titleLabel) {
        _titleLabel->setColor(_currentTitleColor);
        _titleLabel->setPosition(centre);
    }

    setBackgroundSprite(getBackgroundSpriteForState(_state));
    if (_backgroundSprite)
        _backgroundSprite->setPosition(centre);

    // Measured after the string is set, since the text decides the size.
    const Size titleSize = _titleLabel ? _titleLabel->getBoundingBox().size : Size();
    if (_backgroundSprite) {
        // Margins count in this mode alone, on both sides: a title of 80 by 20 with margins 10 and
        // 5 gives a background of 100 by 30.
        if (_adjustBackgroundImage) {
            // In floating point: a margin is any int a script passed.
            _backgroundSprite->setContentSize(Size(titleSize.width + 2.0f * static_cast<float>(_marginH),
                                                   titleSize.height + 2.0f * static_cast<float>(_marginV)));
        } else {
            // A side of zero or less is taken from the title: preferred 120 by 0 with a title of
            // 80 by 20 gives 120 by 20.
            Size preferred = _backgroundSprite->getPreferredSize();
            if (preferred.width <= 0)
                preferred.width = titleSize.width;
            if (preferred.height <= 0)
                preferred.height = titleSize.height;
            _backgroundSprite->setContentSize(preferred);
        }
    }

    // A missing node still counts as the empty rectangle at the origin.
    const Rect titleBox = _titleLabel ? _titleLabel->getBoundingBox() : Rect();
    const Rect backgroundBox = _backgroundSprite ? _backgroundSprite->getBoundingBox() : Rect();
    // With both nodes anchored at their centres, 80 by 20 and 100 by 30 give 100 by 30. A label
    // anchor of (0, 0.5) puts the title from 0 to 80 against -50 to 50 for the background, and the
    // width becomes 130. The result is also the area that containsTouch() accepts.
    const Rect both = titleBox.unionWithRect(backgroundBox);
    setContentSize(both.size);

    const Vec2 middle(_contentSize.width / 2, _contentSize.height / 2);
    if (_titleLabel) {
        _titleLabel->setPosition(middle);
        _titleLabel->setVisible(true);
    }
    if (_backgroundSprite) {
        _backgroundSprite->setPosition(middle);
        _backgroundSprite->setVisible(true);
    }
}

bool ControlButton::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (!containsTouch(touch) || !isEnabled() || !isVisible() || !allParentsVisible())
        return false;
    _isPushed = true;
    setHighlighted(true);
    fireControlEvents(PRESSED);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event* /*event*/) {
    // A handler may have disabled or selected the button during the touch: the highlight is
    // dropped and moves stop firing events.
    if (!isEnabled() || !isPushed() || isSelected()) {
        if (isHighlighted())
            setHighlighted(false);
        return;
    }
    const bool inside = containsTouch(touch);
    // The highlight tells whether the previous position was inside. After a press, moving out, on
    // outside, back in and on inside fires DRAGGED_OUT, DRAGGED_OUTSIDE, DRAGGED_IN and
    // DRAGGED_INSIDE.
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        fireControlEvents(DRAGGED_IN);
    } else if (inside) {
        fireControlEvents(DRAGGED_INSIDE);
    } else if (isHighlighted()) {
        setHighlighted(false);
        fireControlEvents(DRAGGED_OUT);
    } else {
        fireControlEvents(DRAGGED_OUTSIDE);
    }
}

void ControlButton::onTouchEnded(Touch* touch, Event* /*event*/) {
    _isPushed = false;
    setHighlighted(false);
    // The touch is tested after the highlight is gone, so against the box laid out for the normal
    // state.
    fireControlEvents(containsTouch(touch) ? RELEASED_INSIDE : RELEASED_OUTSIDE);
}

void ControlButton::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    _isPushed = false;
    setHighlighted(false);
    fireControlEvents(CANCELLED);
}

} // namespace extension
} // namespace gx
