#pragma once

#include <sys/types.h>

#include <cstddef>

namespace gx {

class Ref;

// A plain growable C array of Ref pointers that holds one reference per item.
// Grows only by doubling and never shrinks. The walks stop at the first null slot.
struct RefArray {
    ssize_t count;   // items in use
    size_t capacity; // slots allocated
    Ref** items;
};

// Capacity 0 means 7; the slots start zeroed.
RefArray* refArrayNew(ssize_t capacity);
// Removes (releases) every item, frees the array and sets the pointer to null.
void refArrayFree(RefArray** array);
// Releases from the last item to the first, lowering count before each release.
void refArrayRemoveAll(RefArray* array);
void refArrayDoubleCapacity(RefArray* array);
// Doubles until count + extra fits.
void refArrayEnsureExtraCapacity(RefArray* array, ssize_t extra);
// Index of the first slot holding the object, or -1.
ssize_t refArrayIndexOf(const RefArray* array, const Ref* object);
bool refArrayContains(const RefArray* array, const Ref* object);
// Retains and appends; the caller guarantees room.
void refArrayAppend(RefArray* array, Ref* object);
void refArrayAppendWithResize(RefArray* array, Ref* object);
// Retains and appends every item of other in order; the caller guarantees room.
void refArrayAppendArray(RefArray* array, const RefArray* other);
void refArrayAppendArrayWithResize(RefArray* array, const RefArray* other);
// Removes the slot at index; releases its item when releaseObject is set.
void refArrayRemoveAt(RefArray* array, ssize_t index, bool releaseObject);
// Removes the first occurrence; nothing when absent.
void refArrayRemove(RefArray* array, Ref* object, bool releaseObject);
// Removes, with release, the first occurrence of each item of other, in other's order.
void refArrayRemoveArray(RefArray* array, const RefArray* other);

} // namespace gx
