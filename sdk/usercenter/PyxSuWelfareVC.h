#pragma once

#include "sdk/usercenter/PyxSegmentPagerVC.h"

namespace sdk {

// The welfare tab: welfare, activities, gift packs and server openings behind four
// segments over the tab's width.
class PyxSuWelfareVC : public PyxSegmentPagerVC {
public:
    PyxSuWelfareVC();

    // Registers the welfare pages' scenes and cells with the layout registry (once).
    static void registerLayouts();

    const char* className() const override { return "PyxSuWelfareVC"; }

protected:
    void addVcs() override;
};

} // namespace sdk
