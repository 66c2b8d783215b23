#pragma once

namespace host {

class ScrollView;

// What a scroll view tells as it moves, when the phone tells it: did scroll on every change
// of the offset; will begin and did end dragging around a drag (decelerate: it goes on
// moving); did end decelerating when a release's motion (or a page snap) stops; did end
// scrolling animation when an animated offset change arrives.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void didScroll(ScrollView& view) { (void)view; }
    virtual void willBeginDragging(ScrollView& view) { (void)view; }
    virtual void didEndDragging(ScrollView& view, bool decelerate) {
        (void)view;
        (void)decelerate;
    }
    virtual void didEndDecelerating(ScrollView& view) { (void)view; }
    virtual void didEndScrollingAnimation(ScrollView& view) { (void)view; }
};

} // namespace host
