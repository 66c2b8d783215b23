#pragma once

#include "ui/LayoutManager.h"

namespace gx {
namespace ui {

// Places the widget children with a linear parameter from the left, each right of the one
// before with the margins between them; the gravity places them up or down.
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    // Autoreleased.
    static LinearHorizontalLayoutManager* create();
    void arrange(LayoutProtocol* layout) override;
};

} // namespace ui
} // namespace gx
