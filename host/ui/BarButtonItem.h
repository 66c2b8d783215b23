#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/ui/TitleTextAttributes.h"

namespace host {

class View;

// A button of a navigation bar: a custom view, or a title that calls its action when tapped.
// Title attributes come from the item, else from the process-wide appearance.
class BarButtonItem {
public:
    using Action = std::function<void()>;

    BarButtonItem() = default;
    explicit BarButtonItem(std::shared_ptr<View> customView) : _customView(std::move(customView)) {}
    BarButtonItem(std::string title, Action action) : _title(std::move(title)), _action(std::move(action)) {}

    const std::shared_ptr<View>& customView() const { return _customView; }
    const std::string& title() const { return _title; }
    const Action& action() const { return _action; }
    // Per control state (see Control.h); Normal is 0.
    void setTitleTextAttributes(TitleTextAttributes attributes, unsigned state = 0) {
        _attributes[state] = attributes;
    }
    // The item's own attributes for the state, else the appearance's.
    TitleTextAttributes titleTextAttributes(unsigned state = 0) const;

    // What every bar button item of the process takes unless it has its own.
    class Appearance {
    public:
        void setTitleTextAttributes(TitleTextAttributes attributes, unsigned state = 0) {
            _attributes[state] = attributes;
        }
        TitleTextAttributes titleTextAttributes(unsigned state = 0) const;

    private:
        std::map<unsigned, TitleTextAttributes> _attributes;
    };
    static Appearance& appearance();

private:
    std::shared_ptr<View> _customView;
    std::string _title;
    Action _action;
    std::map<unsigned, TitleTextAttributes> _attributes;
};

} // namespace host
