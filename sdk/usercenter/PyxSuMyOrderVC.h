#pragma once

#include "sdk/usercenter/PyxSuOrderVC.h"

namespace sdk {

// The player's bookings: the booking page's rows and loads under "Sdkhome/mybookinglist",
// without the button that leads here.
class PyxSuMyOrderVC : public PyxSuOrderVC {
public:
    static constexpr const char* kListPath = "Sdkhome/mybookinglist";

    PyxSuMyOrderVC() : PyxSuOrderVC(kListPath, "我的预约") {}

    const char* className() const override { return "PyxSuMyOrderVC"; }

protected:
    bool hasMyOrdersButton() const override { return false; }
};

} // namespace sdk
