#pragma once

#include <cstddef>
#include <string>

namespace sdk {

class DropDownMenu;

// The options of a drop-down menu, asked each time it opens.
class DropDownMenuDataSource {
public:
    virtual ~DropDownMenuDataSource() = default;
    virtual std::size_t numberOfOptions(DropDownMenu& menu) = 0;
    virtual double heightForOption(DropDownMenu& menu, std::size_t index) = 0;
    virtual std::string titleForOption(DropDownMenu& menu, std::size_t index) = 0;
};

// Told of the option the player chose, after the menu closed and took its title.
class DropDownMenuDelegate {
public:
    virtual ~DropDownMenuDelegate() = default;
    virtual void didSelectOption(DropDownMenu& menu, std::size_t index) = 0;
};

} // namespace sdk
