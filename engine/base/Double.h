#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace gx {

// A double as an object, for the containers that hold objects only (__Array, __Dictionary).
class __Double : public Ref {
public:
    // Autoreleased.
    static __Double* create(double value) { return createAutoreleased<__Double>(value); }

    bool init(double value) {
        _value = value;
        return true;
    }
    double getValue() const { return _value; }

private:
    double _value = 0.0;
};

} // namespace gx
