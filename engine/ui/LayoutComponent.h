#pragma once

#include "2d/Component.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace gx {

class Node;

namespace ui {

// Keeps its owner anchored to edges of the parent with margins, or placed and sized as
// fractions of the parent; refreshLayout re-applies the rule and then refreshes the
// owner's children that carry the component. Carried under the name "__ui_layout".
class LayoutComponent : public Component {
public:
    enum class HorizontalEdge { NONE = 0, LEFT = 1, RIGHT = 2, CENTER = 3 };
    enum class VerticalEdge { NONE = 0, BOTTOM = 1, TOP = 2, CENTER = 3 };

    // Autoreleased.
    static LayoutComponent* create();
    // The node's component, added to it when it has none.
    static LayoutComponent* bindLayoutComponent(Node* node);

    LayoutComponent();
    bool init() override;

    // Stored only: the owner does not move.
    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getLeftMargin() const { return _leftMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getTopMargin() const { return _topMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }

    // An edge and the percent position of an axis exclude each other, as do the stretch
    // and the percent size.
    void setHorizontalEdge(HorizontalEdge edge);
    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setVerticalEdge(VerticalEdge edge);
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }
    void setPositionPercentXEnabled(bool enabled);
    bool isPositionPercentXEnabled() const { return _usingPositionPercentX; }
    void setPositionPercentYEnabled(bool enabled);
    bool isPositionPercentYEnabled() const { return _usingPositionPercentY; }
    void setPercentWidthEnabled(bool enabled);
    bool isPercentWidthEnabled() const { return _usingPercentWidth; }
    void setPercentHeightEnabled(bool enabled);
    bool isPercentHeightEnabled() const { return _usingPercentHeight; }
    void setStretchWidthEnabled(bool enabled);
    bool isStretchWidthEnabled() const { return _usingStretchWidth; }
    void setStretchHeightEnabled(bool enabled);
    bool isStretchHeightEnabled() const { return _usingStretchHeight; }
    void setUsingPercentContentSize(bool enabled);
    bool getUsingPercentContentSize() const { return _usingPercentWidth && _usingPercentHeight; }

    // These move or size the owner when it has a parent.
    void setPositionPercentX(float percent);
    float getPositionPercentX() const { return _positionPercentX; }
    void setPositionPercentY(float percent);
    float getPositionPercentY() const { return _positionPercentY; }
    void setPercentWidth(float percent);
    float getPercentWidth() const { return _percentWidth; }
    void setPercentHeight(float percent);
    float getPercentHeight() const { return _percentHeight; }
    void setPercentContentSize(const Vec2& percent);
    Vec2 getPercentContentSize() const { return Vec2(_percentWidth, _percentHeight); }
    void setPosition(const Vec2& position);
    const Vec2& getPosition() const;
    // Keeps the owner where it is on screen.
    void setAnchorPosition(const Vec2& point);
    const Vec2& getAnchorPosition() const;
    void setSize(const Size& size);
    const Size& getSize() const;
    void setSizeWidth(float width);
    float getSizeWidth() const;
    void setSizeHeight(float height);
    float getSizeHeight() const;

    // While off, refreshLayout does nothing.
    void setActiveEnabled(bool enabled) { _actived = enabled; }
    // Edge rules are skipped; the edge-free percent rules still apply.
    void setPercentOnlyEnabled(bool enabled) { _isPercentOnly = enabled; }

    void refreshLayout();

private:
    Node* ownerParent() const;
    void refreshHorizontalMargin();
    void refreshVerticalMargin();

    HorizontalEdge _horizontalEdge = HorizontalEdge::NONE;
    VerticalEdge _verticalEdge = VerticalEdge::NONE;
    float _leftMargin = 0.0f;
    float _rightMargin = 0.0f;
    float _bottomMargin = 0.0f;
    float _topMargin = 0.0f;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0.0f;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0.0f;
    bool _usingStretchWidth = false;
    bool _usingStretchHeight = false;
    float _percentWidth = 0.0f;
    bool _usingPercentWidth = false;
    float _percentHeight = 0.0f;
    bool _usingPercentHeight = false;
    bool _actived = true;
    bool _isPercentOnly = false;
};

} // namespace ui
} // namespace gx
