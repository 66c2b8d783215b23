/*
 * Keeps raw pointers in a malloc'd block and shifts them with memmove to open or close a gap; what
 * they point to is neither retained nor freed. Indexes are not checked, so callers must pass 0 to
 * count when inserting and 0 to count - 1 when removing.
 */
#include "base/PtrArray.h"

#include <cstdlib>
#include <cstring>

namespace gx {

namespace {
void* checkedAlloc(void* block) {
    if (block == nullptr) {
        std::exit(-1);
    }
    return block;
}
} // namespace

PtrArray* ptrArrayNew(ssize_t capacity) {
    size_t slots = capacity <= 0 ? 7 : static_cast<size_t>(capacity);
    auto* array = static_cast<PtrArray*>(checkedAlloc(std::malloc(sizeof(PtrArray))));
    array->count = 0;
    array->capacity = slots;
    array->items = static_cast<void**>(checkedAlloc(std::malloc(slots * sizeof(void*))));
    return array;
}

void ptrArrayFree(PtrArray* array) {
    if (array == nullptr) {
        return;
    }
    array->count = 0;
    std::free(array->items);
    std::free(array);
}

void ptrArrayInsertAt(PtrArray* array, void* value, ssize_t index) {
    // Testing for equality is enough because each insertion adds one item: at capacity 7, the
    // insertion made at count 6 grows the block to 14 first.
    if (static_cast<size_t>(array->count + 1) == array->capacity) {
        array->capacity *= 2;
        array->items =
            static_cast<void**>(checkedAlloc(std::realloc(array->items, array->capacity * sizeof(void*))));
    }
    const ssize_t following = array->count - index;
    if (following > 0) {
        std::memmove(&array->items[index + 1], &array->items[index],
                     static_cast<size_t>(following) * sizeof(void*));
    }
    array->items[index] = value;
    array->count++;
}

void ptrArrayRemoveAt(PtrArray* array, ssize_t index) {
    // Lowered first, so following covers just the items after the gap: removing index 1 of 5 moves
    // 3.
    array->count--;
    const ssize_t following = array->count - index;
    if (following > 0) {
        std::memmove(&array->items[index], &array->items[index + 1],
                     static_cast<size_t>(following) * sizeof(void*));
    }
}

} // namespace gx
