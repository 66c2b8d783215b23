/*
 * Builds horizontal layouts: both creators go through createBox, which picks init or initWithSize
 * by whether a size pointer is given.
 */
#include "ui/HBox.h"

namespace gx {
namespace ui {

HBox* HBox::create() {
    return createBox<HBox>(nullptr);
}

HBox* HBox::create(const Size& size) {
    return createBox<HBox>(&size);
}

bool HBox::init() {
    return initBox(Type::HORIZONTAL, nullptr);
}

bool HBox::initWithSize(const Size& size) {
    return initBox(Type::HORIZONTAL, &size);
}

} // namespace ui
} // namespace gx
