#pragma once

#include <cstdint>

#include "2d/ProtectedNode.h"
#include "base/RefPtr.h"
#include "base/TrackedRef.h"
#include "math/Vec2.h"
#include "ui/ScrollView.h"

namespace gx {

class Sprite;

namespace ui {

// The thin bar with half-disc ends that a scroll view shows along its right (vertical) or
// bottom (horizontal) edge: its length tells how much of the content is visible, its place
// where, it shrinks fast while the content is pulled out of boundary, and with auto-hide on
// it shows on each scroll and fades out linearly after the last one.
class ScrollViewBar : public ProtectedNode {
public:
    // Autoreleased; null when init fails. The parent is not retained: the bar is its
    // protected child.
    static ScrollViewBar* create(ScrollView* parent, ScrollView::ScrollDirection direction);

    ScrollViewBar(ScrollView* parent, ScrollView::ScrollDirection direction);
    ~ScrollViewBar() override;

    bool init() override;
    void onEnter() override;
    // The auto-hide fade.
    void update(float dt) override;

    // After each scroll of the inner container, with its out-of-boundary amount: shows the
    // bar and fits it.
    virtual void updateForScroll(const Vec2& outOfBoundary);
    // Length and place only, for size changes, which are no scroll.
    void fitToContainer(const Vec2& outOfBoundary);
    // A finger down holds the bar shown; its release starts the fade again.
    void beginTouchHold();
    void endTouchHold();

    // (margin from the edge, margin at the ends) measured from the corner where the bar's
    // travel starts, in the bar's own axis order.
    void setPositionFromCorner(const Vec2& positionFromCorner);
    Vec2 getPositionFromCorner() const;
    void setWidth(float width);
    float getWidth() const;
    void setAutoHideEnabled(bool enabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    void setAutoHideTime(float seconds) { _autoHideTime = seconds; }
    float getAutoHideTime() const { return _autoHideTime; }

    // The opacity shown by the next scroll; the displayed opacity is left alone.
    void setOpacity(std::uint8_t opacity) override { _opacityToShow = opacity; }
    std::uint8_t getOpacity() const override { return _opacityToShow; }

    // The images, as base-64 text of PNG files, and their texture cache keys.
    static const char* const kHalfCircleImage;
    static const char* const kBodyImage;
    static const char* const kHalfCircleImageKey;
    static const char* const kBodyImageKey;

protected:
    // Also its three sprites.
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    void showOpacity(std::uint8_t opacity) { ProtectedNode::setOpacity(opacity); }
    void setLength(float length);

    // The view whose container the bar follows; a bar taken out of it follows nothing.
    TrackedRef<ScrollView> _view;
    ScrollView::ScrollDirection _direction;
    RefPtr<Sprite> _upperHalfCircle; // a protected child, kept alive
    RefPtr<Sprite> _lowerHalfCircle; // a protected child, kept alive
    RefPtr<Sprite> _body;            // a protected child, kept alive
    std::uint8_t _opacityToShow = 102;
    float _marginFromBoundary = 20.0f;
    float _marginForLength = 20.0f;
    bool _touching = false;
    bool _autoHideEnabled = true;
    float _autoHideTime = 0.2f;
    float _autoHideRemainingTime = 0.0f;
};

} // namespace ui
} // namespace gx
