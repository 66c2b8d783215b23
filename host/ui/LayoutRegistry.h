#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {

class TableViewCell;
class View;
class ViewController;

// Where screens and small views come from by name, in place of storyboards and nibs: a
// controller by storyboard and identifier, a nib's top-level views (the main view last) and
// a cell by nib name. Each entry is a layout function that builds the views and the outlets
// its class names. An unknown name answers null (or nothing) with one log line. Main thread
// only.
class LayoutRegistry {
public:
    using ControllerLayout = std::function<std::shared_ptr<ViewController>()>;
    using NibLayout = std::function<std::vector<std::shared_ptr<View>>()>;
    using CellLayout = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;

    static LayoutRegistry& shared();

    void registerController(const std::string& storyboard, const std::string& identifier,
                            ControllerLayout layout);
    std::shared_ptr<ViewController> instantiateController(const std::string& storyboard,
                                                          const std::string& identifier) const;

    void registerNib(const std::string& name, NibLayout layout);
    // The layout registered under the name; empty when there is none.
    NibLayout nibLayout(const std::string& name) const;
    std::vector<std::shared_ptr<View>> loadNib(const std::string& name) const;
    // The nib's last top-level view, or null.
    std::shared_ptr<View> loadNibView(const std::string& name) const;

    void registerCellNib(const std::string& name, CellLayout layout);
    // A cell from the nib, made with the reuse identifier; null for an unknown nib.
    std::shared_ptr<TableViewCell> loadCell(const std::string& name,
                                            const std::string& reuseIdentifier) const;
    bool hasCellNib(const std::string& name) const { return _cells.count(name) != 0; }

private:
    std::map<std::pair<std::string, std::string>, ControllerLayout> _controllers;
    std::map<std::string, NibLayout> _nibs;
    std::map<std::string, CellLayout> _cells;
};

} // namespace host
