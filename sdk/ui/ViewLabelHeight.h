#pragma once

#include <string>

#include "host/ui/Font.h"

namespace sdk {

// How tall a label of a width gets with a text and font and no line limit.
class ViewLabelHeight {
public:
    static double getLabelHeightByWidth(double width, const std::string& title, const host::Font& font);
};

} // namespace sdk
