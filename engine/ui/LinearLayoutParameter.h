#pragma once

#include "ui/LayoutParameter.h"

namespace gx {
namespace ui {

// The parameter of a child of a linear layout: where it sits across the layout's axis.
class LinearLayoutParameter : public LayoutParameter {
public:
    // LEFT and TOP place a child like NONE.
    enum class LinearGravity {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6
    };

    // Autoreleased.
    static LinearLayoutParameter* create();

    LinearLayoutParameter() : LayoutParameter(Type::LINEAR) {}

    void setGravity(LinearGravity gravity) { _gravity = gravity; }
    LinearGravity getGravity() const { return _gravity; }

    LayoutParameter* createCloneInstance() override;
    // The margin, and the gravity of a linear model.
    void copyProperties(LayoutParameter* model) override;

protected:
    LinearGravity _gravity = LinearGravity::NONE;
};

} // namespace ui
} // namespace gx
