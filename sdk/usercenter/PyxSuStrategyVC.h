#pragma once

#include "sdk/usercenter/PyxSegmentPagerVC.h"

namespace sdk {

// The guides tab: the guide list ("攻略") and the comments ("评论") behind a 240-wide
// segment bar; the comments load the first time their segment shows.
class PyxSuStrategyVC : public PyxSegmentPagerVC {
public:
    static constexpr double kBarWidth = 240.0;

    PyxSuStrategyVC();

    const char* className() const override { return "PyxSuStrategyVC"; }

protected:
    void addVcs() override;
};

} // namespace sdk
