#include "ui/RelativeBox.h"

#include <new>

namespace gx {
namespace ui {

RelativeBox* RelativeBox::create() {
    auto* box = new (std::nothrow) RelativeBox();
    if (box && box->init()) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

RelativeBox* RelativeBox::create(const Size& size) {
    auto* box = new (std::nothrow) RelativeBox();
    if (box && box->initWithSize(size)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

bool RelativeBox::init() {
    if (!Layout::init())
        return false;
    setLayoutType(Type::RELATIVE);
    return true;
}

bool RelativeBox::initWithSize(const Size& size) {
    if (!init())
        return false;
    setContentSize(size);
    return true;
}

} // namespace ui
} // namespace gx
