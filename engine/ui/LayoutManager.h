#pragma once

#include "base/Ref.h"

namespace gx {
namespace ui {

class LayoutProtocol;

// Places the widget children of a layout for one pass; positions only, never sizes.
class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    virtual void arrange(LayoutProtocol* layout) = 0;
};

} // namespace ui
} // namespace gx
