#pragma once

namespace gx {
namespace ui {

class LayoutParameter;

// What a layout asks of the nodes it places: the parameter of their current kind.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

} // namespace ui
} // namespace gx
