/*
 * Makes autoreleased strings; a clone goes through create, so it is autoreleased too.
 */
#include "base/String.h"

namespace gx {

__String* __String::create(const std::string& text) {
    auto* string = new __String(text);
    string->autorelease();
    return string;
}

__String::~__String() {
    _string.clear();
}

bool __String::isEqual(const Ref* object) const {
    // The cast gives null for a null object too, which compares unequal.
    const auto* other = dynamic_cast<const __String*>(object);
    return other != nullptr && other->_string == _string;
}

__String* __String::clone() const {
    return create(_string);
}

} // namespace gx
