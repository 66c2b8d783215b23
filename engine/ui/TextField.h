#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "base/RefPtr.h"
#include "base/Types.h"
#include "math/Size.h"
#include "renderer/FontDefinition.h"
#include "ui/Widget.h"

namespace gx {

class Camera;

namespace ui {

class UIGXTextField;

// How a text field applies a later font size.
enum class TextFieldFontKind { SYSTEM = 0, TTF = 1 };

// A widget for text typed on the system keyboard, drawn by the engine: a touch on it
// attaches its renderer (a UIGXTextField) to the keyboard, a touch beside it or a typed
// line feed detaches it. Keyboard activity only raises flags on the renderer; the widget
// reports them as events in its per-frame update, always in the order detached, attached,
// deleted, inserted.
class TextField : public Widget {
public:
    // The numbers reach the scripts.
    enum class EventType { IME_ATTACHED = 0, IME_DETACHED = 1, TEXT_INSERTED = 2, TEXT_DELETED = 3 };
    typedef std::function<void(Ref*, EventType)> EventCallback;

    // Autoreleased; null when init fails.
    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, int fontSize);
    // The object factory's creator.
    static Ref* createInstance();

    TextField();
    ~TextField() override;

    std::string getDescription() const override;
    bool init() override;
    void onEnter() override;
    void update(float delta) override;

    // Text and look.
    void setString(const std::string& text);
    // The real text, never the mask.
    const std::string& getString() const;
    // Characters the renderer shows: the placeholder's while empty, the mask's for a password.
    int getStringLength() const;
    void setPlaceHolder(const std::string& value);
    const std::string& getPlaceHolder() const;
    void setPlaceHolderColor(const Color3B& color);
    void setPlaceHolderColor(const Color4B& color);
    const Color4B& getPlaceHolderColor() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    // The size last given (10 until set, though the renderer starts at 20).
    int getFontSize() const { return _fontSize; }
    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    virtual Size getAutoRenderSize();

    // Limit and password.
    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const;
    // Cuts the current text when the limit is on.
    void setMaxLength(int length);
    int getMaxLength() const;
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const;
    void setPasswordStyleText(const char* styleText);
    const char* getPasswordStyleText() const;

    // Keyboard and events.
    void attachWithIME();
    virtual void didNotSelectSelf();
    void setAttachWithIME(bool pending);
    bool getAttachWithIME() const;
    void setDetachWithIME(bool pending);
    bool getDetachWithIME() const;
    void setInsertText(bool pending);
    bool getInsertText() const;
    void setDeleteBackward(bool pending);
    bool getDeleteBackward() const;
    void addEventListener(const EventCallback& callback) { _textFieldEventCallback = callback; }

    // A touch area of its own size, centred like the content about the anchor.
    void setTouchSize(const Size& size);
    Size getTouchSize() const { return Size(_touchWidth, _touchHeight); }
    void setTouchAreaEnabled(bool enabled) { _useTouchArea = enabled; }

    // The cursor of the renderer.
    void setCursorEnabled(bool enabled);
    void setCursorChar(char cursor);
    void setCursorPosition(std::size_t position);
    void setCursorFromPoint(const Vec2& point, const Camera* camera);

    bool hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const override;
    using Widget::hitTest;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    UIGXTextField* getRenderer() const { return _textFieldRenderer.get(); }

protected:
    // Also its text field.
    void listHolds(std::vector<const Ref*>& holds) const override;

    void createRenderers() override;
    void handleSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;

    // The renderer changed size: the widget follows and re-fits it before drawing.
    void rendererChanged();
    void reportEvent(EventType event);

    RefPtr<UIGXTextField> _textFieldRenderer; // a protected child, kept alive
    float _touchWidth = 0.0f;
    float _touchHeight = 0.0f;
    bool _useTouchArea = false;
    EventCallback _textFieldEventCallback;
    bool _textFieldRendererAdaptDirty = true;
    std::string _fontName = "Thonburi";
    int _fontSize = 10;
    TextFieldFontKind _fontKind = TextFieldFontKind::SYSTEM;
};

} // namespace ui
} // namespace gx
