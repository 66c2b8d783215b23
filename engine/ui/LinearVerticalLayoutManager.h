#pragma once

#include "ui/LayoutManager.h"

namespace gx {
namespace ui {

// Places the widget children with a linear parameter from the top down, each below the
// one before with the margins between them; the gravity places them across.
class LinearVerticalLayoutManager : public LayoutManager {
public:
    // Autoreleased.
    static LinearVerticalLayoutManager* create();
    void arrange(LayoutProtocol* layout) override;
};

} // namespace ui
} // namespace gx
