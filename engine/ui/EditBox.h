#pragma once

#include <memory>
#include <string>

#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "event/IMEDelegate.h"
#include "ui/Margin.h"
#include "ui/TextureSource.h"
#include "ui/Widget.h"

namespace gx {
namespace ui {

class EditBoxImpl;
class Scale9Sprite;

// A text-entry widget: while the player is not typing it shows its text (or placeholder)
// on labels over a nine-slice background; a tap puts the native text control over it to
// take the keyboard. Scripts hear "began", "changed", "ended" and "return" through one
// handler. It follows the keyboard reports only to move the view clear of the keyboard.
class EditBox : public Widget, public IMEDelegate {
public:
    enum class EntryMode {
        MULTI_LINE = 0,
        EMAIL = 1,
        NUMBER = 2,
        PHONE = 3,
        WEB_ADDRESS = 4,
        DECIMAL_NUMBER = 5,
        ONE_LINE = 6,
    };
    enum class EntryFlag {
        SECRET = 0,
        NO_AUTOCORRECT = 1,
        CAPITALIZE_WORDS = 2,
        CAPITALIZE_SENTENCES = 3,
        CAPITALIZE_ALL = 4,
        NO_CAPITALIZE = 5,
    };
    enum class ReturnKey {
        DEFAULT_KEY = 0,
        DONE_KEY = 1,
        SEND_KEY = 2,
        SEARCH_KEY = 3,
        GO_KEY = 4,
        NEXT_KEY = 5,
    };

    // Autoreleased; null when init fails. The pressed and disabled sprites are accepted and
    // ignored.
    static EditBox* create(const Size& size, const std::string& normalImage,
                           TextureSource textureSource = TextureSource::LOCAL);
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite,
                           Scale9Sprite* pressedSprite = nullptr, Scale9Sprite* disabledSprite = nullptr);

    EditBox();
    ~EditBox() override;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                         TextureSource textureSource = TextureSource::LOCAL);
    // A sprite the protected list would refuse (one of another parent, one holding this box)
    // is refused with a log line, and false.
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);

    // Each forwards to the implementation; without one, setters do nothing and getters
    // answer the defaults.
    void setText(const char* text);
    const char* getText() const;
    void setFont(const char* fontName, int fontSize);
    void setFontName(const char* fontName);
    const char* getFontName() const;
    void setFontSize(int fontSize);
    int getFontSize() const;
    void setFontColor(const Color3B& color);
    void setFontColor(const Color4B& color);
    const Color4B& getFontColor() const;
    void setPlaceholderFont(const char* fontName, int fontSize);
    void setPlaceholderFontName(const char* fontName);
    const char* getPlaceholderFontName() const;
    void setPlaceholderFontSize(int fontSize);
    int getPlaceholderFontSize() const;
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const;
    void setPlaceHolder(const char* placeHolder);
    const char* getPlaceHolder() const;
    void setInputMode(EntryMode inputMode);
    EntryMode getInputMode() const;
    void setInputFlag(EntryFlag inputFlag);
    EntryFlag getInputFlag() const;
    void setReturnType(ReturnKey returnType);
    ReturnKey getReturnType() const;
    void setMaxLength(int maxLength);
    int getMaxLength();
    void setTextHorizontalAlignment(int alignment);
    int getTextHorizontalAlignment() const;

    // Stored only: nothing moves on screen.
    void setPadding(float left, float top, float right, float bottom);
    const Margin& getPadding() const { return _padding; }

    // Releases the handler before, if any.
    void registerScriptEditBoxHandler(int handler);
    void unregisterScriptEditBoxHandler();
    int getScriptEditBoxHandler() const { return _scriptEditBoxHandler; }

    // The tap that opens the keyboard, installed as the touch callback.
    void touchDownAction(Ref* sender, TouchEventType controlEvent);
    // Removes the last character without a script event.
    void backSpace();

    // For the platform layer.
    EditBoxImpl* getImpl() const { return _editBoxImpl.get(); }
    float getAdjustHeight() const { return _adjustHeight; }

    std::string getDescription() const override;
    using Widget::setPosition;
    void setPosition(const Vec2& position) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override;

protected:
    // Also its background.
    void listHolds(std::vector<const Ref*>& holds) const override;

    void adaptRenderers() override;
    void updatePosition(float dt);

private:
    std::unique_ptr<EditBoxImpl> _editBoxImpl;
    RefPtr<Scale9Sprite> _backgroundSprite;
    float _adjustHeight = 0.0f;
    int _scriptEditBoxHandler = 0;
    Margin _padding;
};

} // namespace ui
} // namespace gx
