#pragma once

#include <sys/types.h>

#include <cstddef>

namespace gx {

// A plain growable C array of pointer-size values that are not reference counted.
// Fresh slots are not cleared; one slot is always kept spare.
struct PtrArray {
    ssize_t count;
    size_t capacity;
    void** items;
};

// Capacity 0 means 7.
PtrArray* ptrArrayNew(ssize_t capacity);
void ptrArrayFree(PtrArray* array);
// Doubles first when the insertion would fill the last slot.
void ptrArrayInsertAt(PtrArray* array, void* value, ssize_t index);
void ptrArrayRemoveAt(PtrArray* array, ssize_t index);

} // namespace gx
