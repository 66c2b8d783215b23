#pragma once

#include <memory>

namespace host {
class View;
}

namespace sdk {

// A layout constant of a page (a row's height, a margin) that the page reads when it lays
// out; setting it marks the view it belongs to for layout.
class LayoutConstraint {
public:
    LayoutConstraint(double constant, const std::shared_ptr<host::View>& view);

    double constant() const { return _constant; }
    void setConstant(double constant);

private:
    double _constant;
    std::weak_ptr<host::View> _view;
};

} // namespace sdk
