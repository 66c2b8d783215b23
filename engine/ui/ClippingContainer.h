#pragma once

namespace gx {
namespace ui {

// A widget that may clip what it holds: a touch on a widget inside one with clipping on
// must also fall inside that container.
class ClippingContainer {
public:
    virtual ~ClippingContainer() = default;
    virtual bool isClippingEnabled() const = 0;
};

} // namespace ui
} // namespace gx
