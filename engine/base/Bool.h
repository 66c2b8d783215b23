#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace gx {

// A boolean as an object, for the containers that hold objects only (__Array, __Dictionary).
class __Bool : public Ref {
public:
    // Autoreleased.
    static __Bool* create(bool value) { return createAutoreleased<__Bool>(value); }

    bool init(bool value) {
        _value = value;
        return true;
    }
    bool getValue() const { return _value; }

private:
    bool _value = false;
};

} // namespace gx
