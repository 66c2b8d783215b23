#pragma once

#include <memory>
#include <vector>

#include "host/ui/ScrollViewDelegate.h"
#include "host/ui/View.h"

namespace host {

class PanGestureRecognizer;
class RunLoopTimer;

// A view that shows part of a larger content: the content offset is the bounds' origin.
// A finger drags it (pulled past the ends it gives half the distance when it bounces, else
// stops at them); on release it decelerates on the main queue's clock, or with paging snaps
// to the nearest page (the next one when flicked), and springs back inside when pulled
// past an end. The mouse wheel moves it at once.
class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(Rect frame);
    ~ScrollView() override;

    Size contentSize() const { return _contentSize; }
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return _inset; }
    void setContentInset(EdgeInsets inset);
    Point contentOffset() const { return bounds().origin(); }
    // Animated: over 0.3 s, then did end scrolling animation. Stops a running motion.
    void setContentOffset(Point offset, bool animated = false);

    bool isPagingEnabled() const { return _paging; }
    void setPagingEnabled(bool paging) { _paging = paging; }
    bool bounces() const { return _bounces; }
    void setBounces(bool bounces) { _bounces = bounces; }
    bool isScrollEnabled() const { return _scrollEnabled; }
    void setScrollEnabled(bool enabled) { _scrollEnabled = enabled; }
    bool alwaysBounceVertical() const { return _alwaysVertical; }
    void setAlwaysBounceVertical(bool always) { _alwaysVertical = always; }
    bool showsVerticalScrollIndicator() const { return _verticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { _verticalIndicator = shows; }
    bool showsHorizontalScrollIndicator() const { return _horizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { _horizontalIndicator = shows; }

    // Not owned.
    ScrollViewDelegate* delegate() const { return _delegate; }
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }

    bool isDragging() const { return _dragging; }
    bool isDecelerating() const { return _motion == Motion::Decelerating; }
    PanGestureRecognizer& panGestureRecognizer() const { return *_pan; }

    // The smallest and largest offsets the content rests at.
    Point minimumOffset() const;
    Point maximumOffset() const;
    // A wheel turn over the view, in points (positive: towards the content's end).
    void scrollByWheel(double dx, double dy);

    const char* className() const override { return "ScrollView"; }

protected:
    // After every change of the offset, before the delegate hears of it.
    virtual void offsetChanged() {}

private:
    enum class Motion { None, Decelerating, Animating };
    struct Sample {
        double time;
        Point location;
    };

    void setup();
    void onPan();
    void release(Point velocity);
    void moveTo(Point offset);
    void startMotion(Motion motion);
    void step();
    void stopMotion();
    Point clamped(Point offset) const;
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;

    Size _contentSize;
    EdgeInsets _inset;
    bool _paging = false;
    bool _bounces = true;
    bool _scrollEnabled = true;
    bool _alwaysVertical = false;
    bool _verticalIndicator = true;
    bool _horizontalIndicator = true;
    ScrollViewDelegate* _delegate = nullptr;
    std::shared_ptr<PanGestureRecognizer> _pan;
    bool _dragging = false;
    Point _dragStartOffset;
    std::vector<Sample> _samples;
    Motion _motion = Motion::None;
    std::shared_ptr<RunLoopTimer> _timer;
    double _lastStep = 0.0;
    Point _velocity;
    // An eased move: from, to, begin time, duration.
    Point _from;
    Point _to;
    double _begin = 0.0;
    double _duration = 0.0;
};

} // namespace host
