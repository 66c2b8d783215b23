#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/Color.h"
#include "host/ui/Geometry.h"
#include "host/ui/Layer.h"

namespace host {

class GestureRecognizer;
class Window;

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

// One finger as a view sees it: its identity and where it is in the window's points.
struct Touch {
    std::intptr_t id = 0;
    Point location;
    Point previousLocation;
};

// Options of view animations, combinable.
enum AnimationOption : unsigned {
    kAnimationAllowUserInteraction = 1u << 1,
    kAnimationBeginFromCurrentState = 1u << 2,
    kAnimationCurveEaseInOut = 0,
    kAnimationCurveEaseIn = 1u << 16,
    kAnimationCurveEaseOut = 2u << 16,
    kAnimationCurveLinear = 3u << 16,
};

// A rectangle of the retained view kit: geometry (bounds, centre and a transform; the
// frame derives from them), look (background colour, alpha, its layer), ordered subviews
// drawn over it, touches and gesture recognisers. Reads answer the model value at once;
// a running animation only changes what is drawn. Main thread only.
// View.cpp holds the tree and geometry, ViewDrawing.cpp the drawing, ViewTouches.cpp hit
// testing, ViewAnimation.cpp the animations.
class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(Rect frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    template <class T, class... Args> static std::shared_ptr<T> make(Args&&... args) {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }

    // Geometry, in the superview's bounds (frame, centre) or the view's own (bounds).
    Rect frame() const;
    void setFrame(Rect frame);
    Rect bounds() const { return _bounds; }
    void setBounds(Rect bounds);
    Point center() const { return _center; }
    void setCenter(Point center);
    AffineTransform transform() const { return _transform; }
    void setTransform(AffineTransform transform);

    double alpha() const { return _alpha; }
    void setAlpha(double alpha);
    bool isHidden() const { return _hidden; }
    void setHidden(bool hidden);
    bool isOpaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    Color backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(Color color);
    int tag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    const std::string& accessibilityIdentifier() const { return _identifier; }
    void setAccessibilityIdentifier(std::string identifier) { _identifier = std::move(identifier); }
    bool isUserInteractionEnabled() const { return _interaction; }
    void setUserInteractionEnabled(bool enabled) { _interaction = enabled; }
    bool isExclusiveTouch() const { return _exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { _exclusiveTouch = exclusive; }
    bool clipsToBounds() const { return _layer->masksToBounds(); }
    void setClipsToBounds(bool clips) { _layer->setMasksToBounds(clips); }
    ContentMode contentMode() const { return _contentMode; }
    void setContentMode(ContentMode mode);
    Layer& layer() const { return *_layer; }

    // The tree. Adding a view that has a superview moves it.
    View* superview() const { return _superview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return _subviews; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void removeFromSuperview();
    // This view or the first descendant (depth first) with the tag.
    View* viewWithTag(int tag);
    Window* window() const;
    bool isDescendantOf(const View* view) const;

    // Layout: setNeedsLayout marks the view; the kit lays marked views out before drawing.
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews();
    // Runs in layoutSubviews (for views laid out by a function, not a subclass).
    void setLayoutHook(std::function<void(View&)> hook) { _layoutHook = std::move(hook); }

    // Sizing.
    virtual Size intrinsicContentSize() const { return {-1.0, -1.0}; }
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // Drawing: the hook draws after the view's own content, in its bounds.
    void setDrawHook(std::function<void(cairo_t*, const Rect&)> hook);
    void setNeedsDisplay();
    // Draws the view and its subtree into cr, whose user space is the superview's bounds.
    void render(cairo_t* cr, double t) const;

    // Conversion between this view's bounds and another's (null: the window).
    Point convertFrom(Point p, const View* view) const;
    Point convertTo(Point p, const View* view) const;
    bool pointInside(Point p) const;
    // The deepest visible, interactive descendant under p (this view's bounds), or null.
    virtual View* hitTest(Point p);

    // Touches delivered to the view the finger began on.
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return _recognizers; }

    // For the tree dump and the test driver.
    virtual const char* className() const { return "View"; }
    virtual std::string displayedText() const { return {}; }

    // Animations of frame, centre, transform, alpha and background colour: the changes
    // made in `changes` run from the drawn value to the new one on the main queue's clock.
    // The completion runs when the animation ends, with finished true.
    static void animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                        std::function<void(bool)> completion = {});
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool)> completion = {}) {
        animate(duration, 0.0, 0, changes, std::move(completion));
    }
    static void animateSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                              unsigned options, const std::function<void()>& changes,
                              std::function<void(bool)> completion = {});
    // The values drawn at clock time t.
    Point presentationCenter(double t) const;
    Rect presentationBounds(double t) const;
    AffineTransform presentationTransform(double t) const;
    double presentationAlpha(double t) const;
    Color presentationBackgroundColor(double t) const;
    bool hasRunningAnimations(double t) const;
    void removeAllAnimations();

protected:
    // The view's own content, over the background, under the subviews.
    virtual void drawContent(cairo_t* cr, const Rect& bounds) const;
    virtual void didMoveToWindow() {}

private:
    friend class ViewKit;
    struct Animation;
    struct AnimatedValues;

    void attach(const std::shared_ptr<View>& view, std::size_t index);
    void layoutTree();
    AnimatedValues values() const;
    void recordChange(int property);
    AnimatedValues presentation(double t) const;
    AffineTransform toSuperview() const;
    void notifyWindowChange();
    void pruneAnimations(double t);

    std::unique_ptr<Layer> _layer;
    Rect _bounds;
    Point _center;
    AffineTransform _transform;
    double _alpha = 1.0;
    bool _hidden = false;
    bool _opaque = false;
    Color _backgroundColor = Color::clear();
    int _tag = 0;
    std::string _identifier;
    bool _interaction = true;
    bool _exclusiveTouch = false;
    ContentMode _contentMode = ContentMode::ScaleToFill;
    View* _superview = nullptr;
    std::vector<std::shared_ptr<View>> _subviews;
    bool _needsLayout = true;
    std::function<void(View&)> _layoutHook;
    std::function<void(cairo_t*, const Rect&)> _drawHook;
    std::vector<std::shared_ptr<GestureRecognizer>> _recognizers;
    std::vector<std::unique_ptr<Animation>> _animations;
};

} // namespace host
