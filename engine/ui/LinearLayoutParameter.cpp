/*
 * Adds the gravity to what a layout parameter creates and copies; a model of another kind gives
 * its margin and leaves the gravity as it was.
 */
#include "ui/LinearLayoutParameter.h"

#include <new>

namespace gx {
namespace ui {

LinearLayoutParameter* LinearLayoutParameter::create() {
    auto* parameter = new (std::nothrow) LinearLayoutParameter();
    if (parameter)
        parameter->autorelease();
    return parameter;
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() {
    return create();
}

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model))
        _gravity = linear->_gravity;
}

} // namespace ui
} // namespace gx
