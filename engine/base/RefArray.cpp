/*
 * Holds Ref pointers in a C block, taking a reference as an item goes in and normally giving it
 * back as the item leaves. The append calls ending in WithResize make room and then hand over to
 * the plain ones, which write without checking capacity. Removals update the array before they
 * release, because a release can run a destructor that comes back to it.
 */
#include "base/RefArray.h"

#include <cstdlib>
#include <cstring>

#include "base/Ref.h"

namespace gx {

namespace {
constexpr size_t kDefaultCapacity = 7;

// Running out of memory here leaves nothing sound to go on with.
void* allocOrExit(void* block) {
    if (block == nullptr) {
        std::exit(-1);
    }
    return block;
}
} // namespace

RefArray* refArrayNew(ssize_t capacity) {
    size_t slots = capacity <= 0 ? kDefaultCapacity : static_cast<size_t>(capacity);
    auto* array = static_cast<RefArray*>(allocOrExit(std::malloc(sizeof(RefArray))));
    array->count = 0;
    array->capacity = slots;
    array->items = static_cast<Ref**>(allocOrExit(std::calloc(slots, sizeof(Ref*))));
    return array;
}

void refArrayFree(RefArray** array) {
    if (array == nullptr || *array == nullptr) {
        return;
    }
    refArrayRemoveAll(*array);
    std::free((*array)->items);
    std::free(*array);
    *array = nullptr;
}

void refArrayRemoveAll(RefArray* array) {
    // count is read afresh on each pass, so items that a destructor removes meanwhile are not
    // released twice.
    while (array->count > 0) {
        Ref* object = array->items[--array->count];
        if (object != nullptr) {
            object->release();
        }
    }
}

void refArrayDoubleCapacity(RefArray* array) {
    array->capacity *= 2;
    // Slots gained here are not zeroed, unlike those from refArrayNew.
    array->items =
        static_cast<Ref**>(allocOrExit(std::realloc(array->items, array->capacity * sizeof(Ref*))));
}

void refArrayEnsureExtraCapacity(RefArray* array, ssize_t extra) {
    // With capacity 7, count 7 and extra 10, 17 slots are needed: 14 is too few, so it stops at
    // 28. A capacity of 0 would never grow by doubling.
    while (array->capacity < static_cast<size_t>(array->count + extra)) {
        refArrayDoubleCapacity(array);
    }
}

ssize_t refArrayIndexOf(const RefArray* array, const Ref* object) {
    for (ssize_t i = 0; i < array->count; ++i) {
        if (array->items[i] == object) {
            return i;
        }
    }
    return -1;
}

bool refArrayContains(const RefArray* array, const Ref* object) {
    return refArrayIndexOf(array, object) != -1;
}

void refArrayAppend(RefArray* array, Ref* object) {
    object->retain();
    array->items[array->count] = object;
    array->count++;
}

void refArrayAppendWithResize(RefArray* array, Ref* object) {
    refArrayEnsureExtraCapacity(array, 1);
    refArrayAppend(array, object);
}

void refArrayAppendArray(RefArray* array, const RefArray* other) {
    // Counted first: other may be array itself.
    const ssize_t otherCount = other->count;
    for (ssize_t i = 0; i < otherCount; ++i) {
        refArrayAppend(array, other->items[i]);
    }
}

void refArrayAppendArrayWithResize(RefArray* array, const RefArray* other) {
    refArrayEnsureExtraCapacity(array, other->count);
    refArrayAppendArray(array, other);
}

// With releaseObject false the object's count stays as it was, so the reference the array held
// passes to the caller.
void refArrayRemoveAt(RefArray* array, ssize_t index, bool releaseObject) {
    Ref* object = array->items[index];
    array->count--;
    const ssize_t following = array->count - index;
    if (following > 0) {
        std::memmove(&array->items[index], &array->items[index + 1],
                     static_cast<size_t>(following) * sizeof(Ref*));
    }
    // Released once the slot is closed, so a destructor that touches the array finds it consistent.
    if (releaseObject && object != nullptr) {
        object->release();
    }
}

void refArrayRemove(RefArray* array, Ref* object, bool releaseObject) {
    ssize_t index = refArrayIndexOf(array, object);
    if (index != -1) {
        refArrayRemoveAt(array, index, releaseObject);
    }
}

void refArrayRemoveArray(RefArray* array, const RefArray* other) {
    // An item listed twice in a separate other loses two occurrences: {A, B, A} less {A, A} leaves
    // {B}.
    for (ssize_t i = 0; i < other->count; ++i) {
        refArrayRemove(array, other->items[i], true);
    }
}

} // namespace gx
