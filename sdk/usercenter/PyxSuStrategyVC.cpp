/*
 * Fills the two-segment pager; the pages are added in the order of the segment titles passed to
 * the constructor.
 */
#include "sdk/usercenter/PyxSuStrategyVC.h"

#include "sdk/usercenter/PyxPingVC.h"
#include "sdk/usercenter/PyxStrategyVC.h"

namespace sdk {

PyxSuStrategyVC::PyxSuStrategyVC() : PyxSegmentPagerVC("攻略", {"攻略", "评论"}, kBarWidth) {}

void PyxSuStrategyVC::addVcs() {
    addChild(std::make_shared<PyxStrategyVC>());
    addChild(std::make_shared<PyxPingVC>());
}

} // namespace sdk
