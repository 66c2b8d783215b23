/*
 * Supplies the titles and the child pages of the four-segment welfare tab, while the base class
 * provides the pager itself. Adding the children first registers their scenes and cell layouts,
 * because three of the pages are then created by scene name.
 */
#include "sdk/usercenter/PyxSuWelfareVC.h"

#include "sdk/usercenter/PyxActivityCell.h"
#include "sdk/usercenter/PyxActivityVC.h"
#include "sdk/usercenter/PyxGiftCell.h"
#include "sdk/usercenter/PyxGiftVC.h"
#include "sdk/usercenter/PyxServerCell.h"
#include "sdk/usercenter/PyxServerVC.h"
#include "sdk/usercenter/PyxWelfareVC.h"
#include "sdk/usercenter/PyxWelfareVipCell.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/LayoutRegistry.h"

namespace sdk {

namespace {

// Turns a cell class into the factory the registry expects. The views are built before
// awakeFromNib runs, so that code there can rely on them, as with a real nib.
template <class Cell> host::LayoutRegistry::CellLayout welfareCell() {
    return [](const std::string& reuseIdentifier) {
        auto cell = std::make_shared<Cell>(reuseIdentifier);
        cell->buildNib();
        cell->awakeFromNib();
        return std::static_pointer_cast<host::TableViewCell>(cell);
    };
}

} // namespace

// The titles stand in the same order as the pages in addVcs; change both together.
PyxSuWelfareVC::PyxSuWelfareVC() : PyxSegmentPagerVC("福利", {"福利", "活动", "礼包", "开服"}) {}

void PyxSuWelfareVC::registerLayouts() {
    // The flag lives as long as the process, so a second welfare tab does not register everything
    // again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    UserCenterLayouts::registerAll();
    host::LayoutRegistry& registry = host::LayoutRegistry::shared();
    const char* storyboard = UserCenterLayouts::kStoryboard;
    registry.registerController(storyboard, "PyxWelfareVC", [] { return std::make_shared<PyxWelfareVC>(); });
    registry.registerController(storyboard, "PyxGiftVC", [] { return std::make_shared<PyxGiftVC>(); });
    registry.registerController(storyboard, "PyxServerVC", [] { return std::make_shared<PyxServerVC>(); });
    registry.registerCellNib(PyxWelfareVC::kCellNib, welfareCell<PyxWelfareVipCell>());
    registry.registerCellNib(PyxGiftVC::kCellNib, welfareCell<PyxGiftCell>());
    registry.registerCellNib(PyxActivityVC::kCellNib, welfareCell<PyxActivityCell>());
    registry.registerCellNib(PyxServerVC::kCellNib, welfareCell<PyxServerCell>());
}

// Registration must come first, since instantiate looks the scenes up by name. The activity page
// has no scene registered here and is constructed directly.
void PyxSuWelfareVC::addVcs() {
    registerLayouts();
    addChild(UserCenterLayouts::instantiate("PyxWelfareVC"));
    addChild(std::make_shared<PyxActivityVC>());
    addChild(UserCenterLayouts::instantiate("PyxGiftVC"));
    addChild(UserCenterLayouts::instantiate("PyxServerVC"));
}

} // namespace sdk
