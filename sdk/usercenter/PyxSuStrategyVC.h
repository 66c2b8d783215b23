#pragma once

#include <vector>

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
    // Only the pages shown so far: an appearance must not load a page (and send its first
    // request) before its segment shows.
    std::vector<host::ViewController*> appearingChildren() const override;
};

} // namespace sdk
