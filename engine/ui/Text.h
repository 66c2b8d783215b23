#pragma once

#include <string>

#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "base/Types.h"
#include "math/Size.h"
#include "renderer/FontDefinition.h"
#include "ui/Widget.h"

namespace gx {

class Label;
class Sprite;
enum class LabelEffectType;

namespace ui {

// A text widget over one label: a system font or a TrueType file (the kind follows
// whether the name is an existing file), an optional text area with alignment, colour,
// shadow, outline and glow, and an optional enlargement while pressed. The widget's size
// follows the label's, or the label is scaled into the widget's size when the widget does
// not adapt to its content.
class Text : public Widget {
public:
    enum class Type { SYSTEM = 0, TTF = 1 };

    // Autoreleased; null when init fails.
    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);
    // The object factory's creator.
    static Ref* createInstance();

    Text();
    ~Text() override;

    std::string getDescription() const override;
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new") bool init() override;
    virtual bool init(const std::string& textContent, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const;
    int getStringLength() const;
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    Type getType() const { return _type; }

    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;

    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }

    void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void enableOutline(const Color4B& outlineColor,
                       GX_AT_MOST(gx::SizeCaps::kOutlineSize) int outlineSize = 1);
    // TrueType text only; a system font shows no glow.
    void enableGlow(const Color4B& glowColor);
    void disableEffect();
    void disableEffect(LabelEffectType effect);
    bool isShadowEnabled() const;
    Size getShadowOffset() const;
    float getShadowBlurRadius() const;
    Color4B getShadowColor() const;
    int getOutlineSize() const;
    LabelEffectType getLabelEffectType() const;
    Color4B getEffectColor() const;

    // The label's size without the widget's size as its text area.
    virtual Size getAutoRenderSize();
    virtual Sprite* getLetter(int index);

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    // Also its label.
    void listHolds(std::vector<const Ref*>& holds) const override;

    void createRenderers() override;
    void handleSizeChanged() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override {}
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;

    // After the label's content changed: the widget's size follows and the label is re-fitted.
    void labelChanged();

    bool _touchScaleChangeEnabled = false;
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName = "Thonburi";
    float _fontSize = 10.0f;
    float _onSelectedScaleOffset = 0.5f;
    RefPtr<Label> _labelRenderer; // a protected child, kept alive
    bool _labelRendererAdaptDirty = true;
    Type _type = Type::SYSTEM;
};

} // namespace ui
} // namespace gx
