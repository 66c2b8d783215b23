/*
 * Passes a layer's border colour through to and from the layer, keeping no state of its own.
 */
#include "sdk/ui/LayerPyxColor.h"

#include "host/ui/Layer.h"

namespace sdk {

void LayerPyxColor::setBorderUIColor(host::Layer& layer, host::Color color) {
    layer.setBorderColor(color);
}

host::Color LayerPyxColor::borderUIColor(const host::Layer& layer) {
    return layer.borderColor();
}

} // namespace sdk
