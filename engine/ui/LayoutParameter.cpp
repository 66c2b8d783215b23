/*
 * Creates and copies layout parameters: clone gets its instance from the virtual
 * createCloneInstance and fills it through the virtual copyProperties, so a derived kind overrides
 * those two and keeps clone.
 */
#include "ui/LayoutParameter.h"

#include <new>

namespace gx {
namespace ui {

LayoutParameter* LayoutParameter::create() {
    auto* parameter = new (std::nothrow) LayoutParameter();
    if (parameter)
        parameter->autorelease();
    return parameter;
}

LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* parameter = createCloneInstance();
    if (parameter)
        parameter->copyProperties(this);
    return parameter;
}

LayoutParameter* LayoutParameter::createCloneInstance() {
    return create();
}

void LayoutParameter::copyProperties(LayoutParameter* model) {
    _margin = model->_margin;
}

} // namespace ui
} // namespace gx
