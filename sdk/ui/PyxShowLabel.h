#pragma once

#include "host/ui/Label.h"

namespace sdk {

// A label that shows one line while it reports the rows and the full height its text needs
// at the width `w`, for callers that expand it themselves. Set `w` before the text.
class PyxShowLabel : public host::Label {
public:
    using host::Label::Label;

    // Keeps x, y and width for setText, and lifts the line limit.
    void setFrame(host::Rect frame);
    // One line high at the kept frame; rows and maxHeight measured at `w`.
    void setText(std::string text);

    double w() const { return _w; }
    void setW(double w) { _w = w; }
    int rows() const { return _rows; }
    void setRows(int rows) { _rows = rows; }
    int maxHeight() const { return _maxHeight; }
    void setMaxHeight(int height) { _maxHeight = height; }
    const char* className() const override { return "PyxShowLabel"; }

private:
    double _w = 0.0;
    int _rows = 0;
    int _maxHeight = 0;
    double _x = 0.0;
    double _y = 0.0;
    double _width = 0.0;
};

} // namespace sdk
