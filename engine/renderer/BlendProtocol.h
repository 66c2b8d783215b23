#pragma once

#include "renderer/BlendFunc.h"

namespace gx {

// What drawing objects that blend with a chosen function answer to.
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;

    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace gx
