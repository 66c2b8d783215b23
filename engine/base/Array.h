#pragma once

#include <sys/types.h>

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/RefArray.h"

namespace gx {

// A reference-counted array of objects, over a RefArray that holds one reference per item.
class __Array : public Ref, public Clonable {
public:
    // Autoreleased, capacity 7.
    static __Array* create();
    // Autoreleased; capacity 0 gives 7.
    static __Array* createWithCapacity(ssize_t capacity);

    ~__Array() override;

    ssize_t count() const { return data->count; }
    Ref* getObjectAtIndex(ssize_t index) const { return data->items[index]; }

    void addObject(Ref* object);
    void addObjectsFromArray(__Array* other);
    // Removes the first occurrence of each of other's items.
    void removeObjectsInArray(__Array* other);

    // Clones of the clonable items up to the first null slot; the others are skipped.
    __Array* clone() const override;

    RefArray* data;

private:
    __Array();
};

} // namespace gx
