/*
 * Turns property changes made inside a block into timed interpolation. While animate() runs the
 * caller's code, recordChange() captures a view's values before its first change and collects the
 * bits of what changed; animate() then stores those with the final values as a record on the view.
 * The view's own fields hold the final values at once, and presentation() works out the in-between
 * ones for the time it is given, so nothing is stepped frame by frame. The two globals belong to
 * the innermost running block and are put back when it ends.
 */
#include "host/ui/View.h"

#include <algorithm>

#include "host/app/MainQueue.h"
#include "host/ui/AnimationCurve.h"
#include "host/ui/ChangeCounter.h"
#include "host/ui/ViewAnimationState.h"

namespace host {
namespace {

struct PendingChange {
    View* view;
    unsigned properties;
    // The block's changes are the caller's code, which may drop the view it just changed.
    std::shared_ptr<View> hold;
};

// The animation block being run, while `changes` runs.
struct AnimationBlock {
    double duration = 0.0;
    double delay = 0.0;
    unsigned options = 0;
    bool spring = false;
    double damping = 1.0;
    double velocity = 0.0;
    std::vector<PendingChange> changes;
};

AnimationBlock* s_block = nullptr;
// From-values captured before a view's first change in the block.
std::vector<std::pair<View*, std::shared_ptr<void>>> s_from;

// p is not clamped, so a curve value past 1 carries beyond b: lerp(10, 20, 1.1) is 21.
double lerp(double a, double b, double p) {
    return a + (b - a) * p;
}

} // namespace

double View::Animation::progress(double t) const {
    if (duration <= 0.0)
        return 1.0;
    // With begin 10 and duration 0.4, t 10.1 gives 0.25. During the delay x is negative, and the
    // view stays at its from-values.
    double x = (t - begin) / duration;
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    if (spring)
        return AnimationCurve::spring(x, damping, velocity);
    switch (curve) {
    case kAnimationCurveEaseIn:
        return AnimationCurve::easeIn(x);
    case kAnimationCurveEaseOut:
        return AnimationCurve::easeOut(x);
    case kAnimationCurveLinear:
        return AnimationCurve::linear(x);
    default:
        return AnimationCurve::easeInOut(x);
    }
}

View::AnimatedValues View::values() const {
    AnimatedValues v;
    v.center = _center;
    v.bounds = _bounds;
    v.transform = _transform;
    v.alpha = _alpha;
    v.background = _backgroundColor;
    return v;
}

void View::recordChange(int property) {
    if (!s_block)
        return;
    for (PendingChange& change : s_block->changes) {
        if (change.view == this) {
            // A repeated change adds its bit but keeps the first from-values: center, then alpha,
            // gives 1 | 8 = 9.
            change.properties |= static_cast<unsigned>(property);
            return;
        }
    }
    // Grows in step with s_from below: animate() pairs the two lists by index.
    s_block->changes.push_back({this, static_cast<unsigned>(property), weak_from_this().lock()});
    double now = MainQueue::main().now();
    bool fromCurrent = (s_block->options & kAnimationBeginFromCurrentState) != 0;
    // values() already holds the end of an animation still running, so starting there makes the
    // view jump; presentation() starts from what shows at this moment.
    auto from = std::make_shared<AnimatedValues>(fromCurrent ? presentation(now) : values());
    s_from.emplace_back(this, from);
}

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                   std::function<void(bool)> completion) {
    AnimationBlock block;
    block.duration = std::max(0.0, duration);
    block.delay = std::max(0.0, delay);
    block.options = options;
    AnimationBlock* outer = s_block;
    // A block may run inside another one's changes: the outer from-values are set aside so that
    // the indexes of this block start at 0.
    auto outerFrom = std::move(s_from);
    s_from.clear();
    s_block = &block;
    if (changes)
        changes();
    s_block = outer;
    auto froms = std::move(s_from);
    s_from = std::move(outerFrom);

    double begin = MainQueue::main().now() + block.delay;
    for (std::size_t i = 0; i < block.changes.size(); ++i) {
        View* view = block.changes[i].view;
        auto animation = std::make_unique<Animation>();
        animation->properties = block.changes[i].properties;
        animation->from = *static_cast<AnimatedValues*>(froms[i].second.get());
        // Read after all the changes have run, so the last value set in the block is the one
        // animated to.
        animation->to = view->values();
        animation->begin = begin;
        animation->duration = block.duration;
        animation->curve = options & (3u << 16);
        animation->spring = block.spring;
        animation->damping = block.damping;
        animation->velocity = block.velocity;
        view->_animations.push_back(std::move(animation));
    }
    ChangeCounter::note();
    // Runs by the clock alone: it comes with true even if no view changed or removeAllAnimations()
    // dropped the records meanwhile.
    if (completion)
        MainQueue::main().after(block.delay + block.duration, [completion] { completion(true); });
}

void View::animateSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                         unsigned options, const std::function<void()>& changes,
                         std::function<void(bool)> completion) {
    // The spring settings travel through a block of their own; animate() reads them back.
    struct Spring {
        double damping, velocity;
    } spring{dampingRatio, initialVelocity};
    animate(
        duration, delay, options,
        [&] {
            // By now s_block is the block animate() has just made, which reads these back once the
            // changes are done. A plain animate() nested in the changes has its own block and gets
            // no spring.
            s_block->spring = true;
            s_block->damping = spring.damping;
            s_block->velocity = spring.velocity;
            if (changes)
                changes();
        },
        std::move(completion));
}

// Starts from the final values and lays the unfinished records over them in the order they were
// added, so for a property animated twice the later record wins. A finished record is skipped,
// which leaves the final value.
View::AnimatedValues View::presentation(double t) const {
    AnimatedValues v = values();
    for (const auto& a : _animations) {
        if (t >= a->end())
            continue;
        double p = a->progress(t);
        if (a->properties & kAnimatesCenter)
            v.center = {lerp(a->from.center.x, a->to.center.x, p), lerp(a->from.center.y, a->to.center.y, p)};
        if (a->properties & kAnimatesBounds)
            v.bounds =
                Rect(lerp(a->from.bounds.x, a->to.bounds.x, p), lerp(a->from.bounds.y, a->to.bounds.y, p),
                     lerp(a->from.bounds.width, a->to.bounds.width, p),
                     lerp(a->from.bounds.height, a->to.bounds.height, p));
        if (a->properties & kAnimatesTransform) {
            const AffineTransform &f = a->from.transform, &e = a->to.transform;
            v.transform = {lerp(f.a, e.a, p), lerp(f.b, e.b, p),   lerp(f.c, e.c, p),
                           lerp(f.d, e.d, p), lerp(f.tx, e.tx, p), lerp(f.ty, e.ty, p)};
        }
        // A curve value outside 0 to 1 could push alpha out of its range.
        if (a->properties & kAnimatesAlpha)
            v.alpha = std::clamp(lerp(a->from.alpha, a->to.alpha, p), 0.0, 1.0);
        if (a->properties & kAnimatesBackground) {
            const Color &f = a->from.background, &e = a->to.background;
            v.background = {lerp(f.r, e.r, p), lerp(f.g, e.g, p), lerp(f.b, e.b, p), lerp(f.a, e.a, p)};
        }
    }
    return v;
}

Point View::presentationCenter(double t) const {
    return presentation(t).center;
}
Rect View::presentationBounds(double t) const {
    return presentation(t).bounds;
}
AffineTransform View::presentationTransform(double t) const {
    return presentation(t).transform;
}
double View::presentationAlpha(double t) const {
    return presentation(t).alpha;
}
Color View::presentationBackgroundColor(double t) const {
    return presentation(t).background;
}

bool View::hasRunningAnimations(double t) const {
    for (const auto& a : _animations)
        if (t < a->end())
            return true;
    return _layer->isAnimating(t);
}

void View::pruneAnimations(double t) {
    // The same end test as in presentation(), so dropping a record does not alter what is drawn at
    // t.
    _animations.erase(std::remove_if(_animations.begin(), _animations.end(),
                                     [t](const std::unique_ptr<Animation>& a) { return t >= a->end(); }),
                      _animations.end());
    for (auto& sub : _subviews)
        sub->pruneAnimations(t);
}

void View::removeAllAnimations() {
    _animations.clear();
    ChangeCounter::note();
}

} // namespace host
