/*
 * Maps names to functions that build controllers, nib views and table cells. Layouts have to be
 * registered before they are asked for; each load then runs the stored function again rather than
 * reusing an earlier result. A load that yields nothing writes a log line and returns the empty
 * result, so callers must check for it.
 */
#include "host/ui/LayoutRegistry.h"

#include "host/device/SystemLog.h"
#include "host/ui/TableViewCell.h"
#include "host/ui/View.h"
#include "host/ui/ViewController.h"

namespace host {

// The one registry is built on the first call.
LayoutRegistry& LayoutRegistry::shared() {
    static LayoutRegistry registry;
    return registry;
}

void LayoutRegistry::registerController(const std::string& storyboard, const std::string& identifier,
                                        ControllerLayout layout) {
    // Registering the same pair again replaces the earlier layout.
    _controllers[{storyboard, identifier}] = std::move(layout);
}

std::shared_ptr<ViewController> LayoutRegistry::instantiateController(const std::string& storyboard,
                                                                      const std::string& identifier) const {
    auto found = _controllers.find({storyboard, identifier});
    // The second test matters because calling an empty `std::function` throws.
    std::shared_ptr<ViewController> controller =
        found != _controllers.end() && found->second ? found->second() : nullptr;
    // A registered layout that itself returns null ends up here as well.
    if (!controller)
        SystemLog::write(
            ("layouts: no controller \"" + identifier + "\" in storyboard \"" + storyboard + "\"").c_str());
    return controller;
}

void LayoutRegistry::registerNib(const std::string& name, NibLayout layout) {
    _nibs[name] = std::move(layout);
}

// Hands out a copy of the function without running it, and logs nothing for an unknown name.
LayoutRegistry::NibLayout LayoutRegistry::nibLayout(const std::string& name) const {
    auto found = _nibs.find(name);
    return found == _nibs.end() ? NibLayout() : found->second;
}

std::vector<std::shared_ptr<View>> LayoutRegistry::loadNib(const std::string& name) const {
    auto found = _nibs.find(name);
    std::vector<std::shared_ptr<View>> views;
    if (found != _nibs.end() && found->second)
        views = found->second();
    // A known nib whose layout builds no views is logged like an unknown one.
    if (views.empty())
        SystemLog::write(("layouts: no nib \"" + name + "\"").c_str());
    return views;
}

std::shared_ptr<View> LayoutRegistry::loadNibView(const std::string& name) const {
    std::vector<std::shared_ptr<View>> views = loadNib(name);
    return views.empty() ? nullptr : views.back();
}

void LayoutRegistry::registerCellNib(const std::string& name, CellLayout layout) {
    _cells[name] = std::move(layout);
}

std::shared_ptr<TableViewCell> LayoutRegistry::loadCell(const std::string& name,
                                                        const std::string& reuseIdentifier) const {
    auto found = _cells.find(name);
    // The reuse identifier goes to the layout function, which makes the cell with it.
    std::shared_ptr<TableViewCell> cell =
        found != _cells.end() && found->second ? found->second(reuseIdentifier) : nullptr;
    if (!cell)
        SystemLog::write(("layouts: no cell nib \"" + name + "\"").c_str());
    return cell;
}

} // namespace host
