#pragma once

namespace gx {

// An object that can copy itself.
class Clonable {
public:
    // A new, autoreleased copy.
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

} // namespace gx
