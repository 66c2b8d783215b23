#pragma once

#include "base/BindingAnnotations.h"
#include "ui/Layout.h"

namespace gx {
namespace ui {

// A layout that starts with the relative type; its clone is a plain layout of its type.
class RelativeBox : public Layout {
public:
    // Autoreleased; null when init fails.
    static RelativeBox* create();
    static RelativeBox* create(const Size& size);

    bool init() override;
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool initWithSize(const Size& size);
};

} // namespace ui
} // namespace gx
