/*
 * Builds vertical boxes through the shared createBox and initBox helpers, passing a null pointer
 * when the caller gives no size.
 */
#include "ui/VBox.h"

namespace gx {
namespace ui {

VBox* VBox::create() {
    return createBox<VBox>(nullptr);
}

VBox* VBox::create(const Size& size) {
    return createBox<VBox>(&size);
}

bool VBox::init() {
    return initBox(Type::VERTICAL, nullptr);
}

bool VBox::initWithSize(const Size& size) {
    return initBox(Type::VERTICAL, &size);
}

} // namespace ui
} // namespace gx
