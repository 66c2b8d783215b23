/*
 * Declares the abstract interface through which an edit box drives its platform side. Styling,
 * limits and text go in through setters, the current text comes back through getText, and the
 * keyboard is opened and closed on request. The functions other than the destructor are pure
 * virtual, so a concrete class must supply the whole set. Settings such as input mode, flag,
 * return type and alignment cross this boundary as plain ints.
 */
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace gx {

class Renderer;

namespace ui {

// The platform object behind an edit box: its labels, stored settings and native control.
class EditBoxImpl {
public:
    // Virtual so that deleting an implementation through this base also runs the derived
    // destructor.
    virtual ~EditBoxImpl() = default;

    virtual bool setup(const Size& size) = 0;
    virtual void setFont(const char* fontName, int fontSize) = 0;
    virtual void setFontColor(const Color4B& color) = 0;
    virtual void setPlaceholderFont(const char* fontName, int fontSize) = 0;
    virtual void setPlaceholderFontColor(const Color4B& color) = 0;
    virtual void setInputMode(int inputMode) = 0;
    virtual void setInputFlag(int inputFlag) = 0;
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() = 0;
    virtual void setTextHorizontalAlignment(int alignment) = 0;
    virtual void setReturnType(int returnType) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char* text) = 0;
    // The pointer refers to storage the implementation keeps. A later change of the text, or
    // another call, may invalidate it, so copy the string to keep it.
    virtual const char* getText() = 0;
    virtual void setPlaceHolder(const char* placeHolder) = 0;
    virtual const char* getPlaceHolder() const = 0;
    virtual const char* getFontName() const = 0;
    virtual int getFontSize() const = 0;
    virtual const Color4B& getFontColor() const = 0;
    virtual const char* getPlaceholderFontName() const = 0;
    virtual int getPlaceholderFontSize() const = 0;
    virtual const Color4B& getPlaceholderFontColor() const = 0;
    virtual int getInputMode() const = 0;
    virtual int getInputFlag() const = 0;
    virtual int getReturnType() const = 0;
    virtual int getTextHorizontalAlignment() const = 0;
    virtual void moveViewForKeyboard(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const Vec2& position) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const Size& size) = 0;
    virtual void setAnchorPoint(const Vec2& anchorPoint) = 0;
    virtual void updatePosition(float dt) = 0;
    virtual void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) = 0;
    virtual void onEnter() = 0;
};

} // namespace ui
} // namespace gx
