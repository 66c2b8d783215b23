/*
 * Implements a reference-counted array as a thin layer over RefArray, which does the storage and
 * resizing. Instances come from the two create functions already autoreleased, so a caller that
 * wants to keep one must retain it.
 */
#include "base/Array.h"

namespace gx {

__Array::__Array() : data(nullptr) {}

__Array* __Array::create() {
    return createWithCapacity(7);
}

__Array* __Array::createWithCapacity(ssize_t capacity) {
    auto* array = new __Array();
    array->data = refArrayNew(capacity);
    array->autorelease();
    return array;
}

__Array::~__Array() {
    refArrayFree(&data);
}

void __Array::addObject(Ref* object) {
    refArrayAppendWithResize(data, object);
}

void __Array::addObjectsFromArray(__Array* other) {
    refArrayAppendArrayWithResize(data, other->data);
}

void __Array::removeObjectsInArray(__Array* other) {
    refArrayRemoveArray(data, other->data);
}

__Array* __Array::clone() const {
    // An empty source asks for 1, because a capacity of 0 would give the default 7.
    __Array* copy = createWithCapacity(data->count > 1 ? data->count : 1);
    for (ssize_t i = 0; i < data->count; ++i) {
        Ref* item = data->items[i];
        if (item == nullptr) {
            break;
        }
        auto* clonable = dynamic_cast<Clonable*>(item);
        if (clonable == nullptr) {
            continue;
        }
        // clone() returns a Clonable, so a cross-cast is needed to reach the Ref that the array
        // stores.
        Ref* itemCopy = dynamic_cast<Ref*>(clonable->clone());
        if (itemCopy != nullptr) {
            copy->addObject(itemCopy);
        }
    }
    return copy;
}

} // namespace gx
