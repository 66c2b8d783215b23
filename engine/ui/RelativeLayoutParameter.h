#pragma once

#include <string>

#include "ui/LayoutParameter.h"

namespace gx {
namespace ui {

// The parameter of a child of a relative layout: its alignment to the parent or to a
// sibling, the sibling's relative name, and its own.
class RelativeLayoutParameter : public LayoutParameter {
public:
    // NONE places a child like PARENT_TOP_LEFT; the edge named after a sibling alignment
    // is the one shared with the sibling (ABOVE_SIBLING_LEFT: left edges aligned).
    enum class RelativeAlign {
        NONE = 0,
        PARENT_TOP_LEFT = 1,
        PARENT_TOP_CENTER = 2,
        PARENT_TOP_RIGHT = 3,
        PARENT_LEFT_CENTER = 4,
        CENTER_IN_PARENT = 5,
        PARENT_RIGHT_CENTER = 6,
        PARENT_BOTTOM_LEFT = 7,
        PARENT_BOTTOM_CENTER = 8,
        PARENT_BOTTOM_RIGHT = 9,
        ABOVE_SIBLING_LEFT = 10,
        ABOVE_SIBLING_CENTER = 11,
        ABOVE_SIBLING_RIGHT = 12,
        LEFT_OF_SIBLING_TOP = 13,
        LEFT_OF_SIBLING_CENTER = 14,
        LEFT_OF_SIBLING_BOTTOM = 15,
        RIGHT_OF_SIBLING_TOP = 16,
        RIGHT_OF_SIBLING_CENTER = 17,
        RIGHT_OF_SIBLING_BOTTOM = 18,
        BELOW_SIBLING_LEFT = 19,
        BELOW_SIBLING_CENTER = 20,
        BELOW_SIBLING_RIGHT = 21,
    };

    // Autoreleased.
    static RelativeLayoutParameter* create();

    RelativeLayoutParameter() : LayoutParameter(Type::RELATIVE) {}

    void setAlign(RelativeAlign align) { _align = align; }
    RelativeAlign getAlign() const { return _align; }
    void setRelativeToWidgetName(const std::string& name) { _relativeToWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return _relativeToWidgetName; }
    void setRelativeName(const std::string& name) { _relativeName = name; }
    const std::string& getRelativeName() const { return _relativeName; }
    // Set by the relative layout once the widget has its place in the current pass.
    void setPlaced(bool placed) { _placed = placed; }
    bool isPlaced() const { return _placed; }

    LayoutParameter* createCloneInstance() override;
    // The margin, and the alignment and both names of a relative model; never the placed flag.
    void copyProperties(LayoutParameter* model) override;

protected:
    RelativeAlign _align = RelativeAlign::NONE;
    std::string _relativeToWidgetName;
    std::string _relativeName;
    bool _placed = false;
};

} // namespace ui
} // namespace gx
