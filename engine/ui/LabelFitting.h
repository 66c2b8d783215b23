#pragma once

#include "2d/Label.h"
#include "math/Size.h"

namespace gx {
namespace ui {

// Scales a widget's label into the widget's content size (or back to 1 when the widget
// adapts to its content) and centres it; an empty label stays unscaled where it is.
inline void fitLabelToSize(Label* label, bool ignoreSize, const Size& contentSize) {
    if (ignoreSize) {
        label->setScale(1.0f);
    } else {
        const Size labelSize = label->getContentSize();
        if (labelSize.width <= 0.0f || labelSize.height <= 0.0f) {
            label->setScale(1.0f);
            return;
        }
        label->setScaleX(contentSize.width / labelSize.width);
        label->setScaleY(contentSize.height / labelSize.height);
    }
    label->setPosition(contentSize.width / 2, contentSize.height / 2);
}

} // namespace ui
} // namespace gx
