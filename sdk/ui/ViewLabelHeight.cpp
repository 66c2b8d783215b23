/*
 * Measures text by laying it out in a throwaway label of height 0 with no line limit, then reading
 * the height sizeToFit gives it.
 */
#include "sdk/ui/ViewLabelHeight.h"

#include "host/ui/Label.h"

namespace sdk {

double ViewLabelHeight::getLabelHeightByWidth(double width, const std::string& title,
                                              const host::Font& font) {
    host::Label label(host::Rect(0, 0, width, 0));
    label.setText(title);
    label.setFont(font);
    label.setNumberOfLines(0);
    label.sizeToFit();
    return label.frame().height;
}

} // namespace sdk
