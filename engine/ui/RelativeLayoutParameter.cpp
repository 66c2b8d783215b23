/*
 * Creates relative parameters and copies their values: createCloneInstance supplies one with
 * default values, and copyProperties fills it from a model.
 */
#include "ui/RelativeLayoutParameter.h"

#include <new>

namespace gx {
namespace ui {

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    auto* parameter = new (std::nothrow) RelativeLayoutParameter();
    if (parameter)
        parameter->autorelease();
    return parameter;
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() {
    return create();
}

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    // A model of another kind leaves the alignment and both names here as they were.
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        _align = relative->_align;
        _relativeName = relative->_relativeName;
        _relativeToWidgetName = relative->_relativeToWidgetName;
    }
}

} // namespace ui
} // namespace gx
