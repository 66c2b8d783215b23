#pragma once

#include <string>

#include "host/ui/ViewController.h"

namespace sdk {

// A user-centre page that is not built yet: its title over an empty page, so the tab and
// the entry that lead to it work. On a tab's root its back closes the user centre.
class PyxSuPlaceholderVC : public host::ViewController {
public:
    explicit PyxSuPlaceholderVC(std::string pageTitle, bool isTabRoot = false);

    const std::string& pageTitle() const { return _pageTitle; }
    void goBack();

    const char* className() const override { return "PyxSuPlaceholderVC"; }

protected:
    void viewDidLoad() override;

private:
    std::string _pageTitle;
    bool _isTabRoot;
};

} // namespace sdk
