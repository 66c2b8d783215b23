#pragma once

#include "base/Ref.h"
#include "ui/Margin.h"

namespace gx {
namespace ui {

// What a widget carries for the layout it sits in: its margin and, in the kinds derived
// from this one, its place in a linear or relative layout. A widget keeps at most one
// parameter of each kind.
class LayoutParameter : public Ref {
public:
    // Fixed by the class at construction.
    enum class Type { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    // Autoreleased.
    static LayoutParameter* create();

    LayoutParameter() = default;
    ~LayoutParameter() override = default;

    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    Type getLayoutType() const { return _layoutType; }

    // A new, autoreleased parameter of the same class with this one's properties.
    LayoutParameter* clone();
    // A new, autoreleased parameter of the same class with default fields.
    virtual LayoutParameter* createCloneInstance();
    // Copies the model's fields that this class has.
    virtual void copyProperties(LayoutParameter* model);

protected:
    explicit LayoutParameter(Type type) : _layoutType(type) {}

    Margin _margin;
    Type _layoutType = Type::NONE;
};

} // namespace ui
} // namespace gx
