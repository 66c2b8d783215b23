#pragma once

#include "host/ui/Color.h"

namespace host {
class Layer;
}

namespace sdk {

// A layer's border colour as a view colour.
class LayerPyxColor {
public:
    static void setBorderUIColor(host::Layer& layer, host::Color color);
    static host::Color borderUIColor(const host::Layer& layer);
};

} // namespace sdk
