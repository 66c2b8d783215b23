#pragma once

#include <map>
#include <string>

#include "base/BindingAnnotations.h"
#include "base/Types.h"
#include "extension/Control.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace gx {

class SpriteFrame;

namespace ui {
class Scale9Sprite;
}

namespace extension {

// A push button: a title node and a nine-slice background chosen per state (normal,
// highlighted, disabled), sized to the title plus margins or to a preferred size, and
// zoomed while pressed. Touches become control events.
class ControlButton : public Control {
public:
    // The tag of the zoom action run while pressed and on release.
    static constexpr int kZoomActionTag = static_cast<int>(0xCCCB0001);

    // An empty system-font title and an empty background; null when init fails.
    static ControlButton* create();
    // These return the button whatever its initialisation answered.
    static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    static ControlButton* create(ui::Scale9Sprite* sprite);

    ControlButton();
    ~ControlButton() override;

    std::string getDescription() const override;

    // Each applies to the button, then to every title and background of the tables.
    void setOpacity(std::uint8_t opacity) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;

    bool init() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    // Highlighting is state 2, else state 1; zooms when zoom on touch down is on.
    void setHighlighted(bool highlighted) override;
    // Shows the current state's title and background and sizes the button around them.
    void relayout() override;

    // Getters fall back to state 1, then to empty, white, null or 0.
    virtual std::string getTitleForState(ControlStateFlag state);
    // An empty title removes the state's entry.
    virtual void setTitleForState(const std::string& title, ControlStateFlag state);
    virtual Color3B getTitleColorForState(ControlStateFlag state) const;
    virtual void setTitleColorForState(const Color3B& color, ControlStateFlag state);
    virtual Node* getTitleLabelForState(ControlStateFlag state);
    // The node becomes a hidden child; the state's previous node leaves. A node that is this
    // button or holds it (one above it, say), which would never be freed, is refused with a
    // log line, as by the other setters of titles and backgrounds.
    virtual void setTitleLabelForState(Node* label, ControlStateFlag state);
    // A system-font label of the state's title at size 12.
    virtual void setTitleTTFForState(const std::string& fontName, ControlStateFlag state);
    virtual const std::string& getTitleTTFForState(ControlStateFlag state);
    virtual void setTitleTTFSizeForState(float size, ControlStateFlag state);
    virtual float getTitleTTFSizeForState(ControlStateFlag state);
    virtual void setTitleBMFontForState(const std::string& fntFile, ControlStateFlag state);
    virtual const std::string& getTitleBMFontForState(ControlStateFlag state);
    virtual ui::Scale9Sprite* getBackgroundSpriteForState(ControlStateFlag state);
    // The sprite becomes a hidden child; the state's previous sprite leaves.
    virtual void setBackgroundSpriteForState(ui::Scale9Sprite* sprite, ControlStateFlag state);
    virtual void setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, ControlStateFlag state);
    virtual void setMargins(int marginH, int marginV);

    // A title node without a text (null, or no label) starts with an empty title. A node that
    // holds this button is refused with a log line, and false.
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool initWithBackgroundSprite(ui::Scale9Sprite* sprite);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                     float fontSize);

    virtual const Color3B& getCurrentTitleColor() const { return _currentTitleColor; }
    virtual Node* getTitleLabel() const { return _titleLabel; }
    // Replaces the shown node without a relayout; false when refused.
    virtual bool setTitleLabel(Node* label);
    virtual ui::Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    virtual bool setBackgroundSprite(ui::Scale9Sprite* sprite);
    virtual const Size& getPreferredSize() const { return _preferredSize; }
    // (0, 0) sizes the background to the title; any other size turns that off and gives
    // every background this size.
    virtual void setPreferredSize(const Size& size);
    virtual bool getZoomOnTouchDown() const { return _zoomOnTouchDown; }
    virtual void setZoomOnTouchDown(bool zoomOnTouchDown) { _zoomOnTouchDown = zoomOnTouchDown; }
    virtual float getScaleRatio() const { return _scaleRatio; }
    virtual void setScaleRatio(float scaleRatio) { _scaleRatio = scaleRatio; }
    virtual const Vec2& getLabelAnchorPoint() const { return _labelAnchorPoint; }
    virtual void setLabelAnchorPoint(const Vec2& labelAnchorPoint);
    virtual int getVerticalMargin() const { return _marginV; }
    // The horizontal margin.
    virtual int getHorizontalOrigin() const { return _marginH; }

    void setAdjustBackgroundImage(bool adjustBackgroundImage);
    bool doesAdjustBackgroundImage() const { return _adjustBackgroundImage; }
    bool isPushed() const { return _isPushed; }
    const std::string& getCurrentTitle() const { return _currentTitle; }

protected:
    // Also the titles and backgrounds kept.
    void listHolds(std::vector<const Ref*>& holds) const override;

    // A node that is this button or holds it is refused with a log line.
    bool mayHold(const Node* node, const char* operation) const;

    bool _isPushed = false;
    bool _initialised = false;
    bool _adjustBackgroundImage = false;
    std::string _currentTitle;
    Color3B _currentTitleColor = Color3B(255, 255, 255);
    Node* _titleLabel = nullptr;                   // retained
    ui::Scale9Sprite* _backgroundSprite = nullptr; // retained
    Size _preferredSize;
    bool _zoomOnTouchDown = false;
    float _scaleRatio = 1.0f;
    Vec2 _labelAnchorPoint;
    std::map<int, std::string> _titles;
    std::map<int, Color3B> _titleColors;
    std::map<int, Node*> _titleLabels;                   // retained
    std::map<int, ui::Scale9Sprite*> _backgroundSprites; // retained
    int _marginV = 2;
    int _marginH = 8;
};

} // namespace extension
} // namespace gx
