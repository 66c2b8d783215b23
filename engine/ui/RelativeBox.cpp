/*
 * Creates boxes with the RELATIVE layout type through shared helpers, which take a null pointer
 * when no size is given.
 */
#include "ui/RelativeBox.h"

namespace gx {
namespace ui {

RelativeBox* RelativeBox::create() {
    return createBox<RelativeBox>(nullptr);
}

RelativeBox* RelativeBox::create(const Size& size) {
    return createBox<RelativeBox>(&size);
}

bool RelativeBox::init() {
    return initBox(Type::RELATIVE, nullptr);
}

bool RelativeBox::initWithSize(const Size& size) {
    return initBox(Type::RELATIVE, &size);
}

} // namespace ui
} // namespace gx
