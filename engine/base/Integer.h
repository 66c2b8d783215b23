#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace gx {

// A signed 32-bit integer as an object, for the containers that hold objects only
// (__Array, __Dictionary).
class __Integer : public Ref {
public:
    // Autoreleased.
    static __Integer* create(int value) { return createAutoreleased<__Integer>(value); }

    bool init(int value) {
        _value = value;
        return true;
    }
    int getValue() const { return _value; }

private:
    int _value = 0;
};

} // namespace gx
