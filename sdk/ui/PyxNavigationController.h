#pragma once

#include <memory>

#include "host/ui/NavigationController.h"

namespace sdk {

// The navigation controller of the login window and the user centre's tabs: white bar,
// black titles, a thin "#f0f0f0" bar shadow and a back button on every pushed page.
class PyxNavigationController : public host::NavigationController {
public:
    PyxNavigationController() = default;

    // A page pushed over another gets a back button and hides the bottom bar; every push
    // is animated, whatever the caller asks.
    void pushViewController(const std::shared_ptr<host::ViewController>& page, bool animated);
    void addbackBtn(host::ViewController& page);
    void backBtnClick();
    const char* className() const override { return "PyxNavigationController"; }

protected:
    void viewDidLoad() override;

private:
    void _initUI();
};

} // namespace sdk
