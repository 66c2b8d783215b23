/*
 * Draws one dot and lets a replicator layer repeat it round a ring, so a single scale animation on
 * that dot drives all the copies. The layers are built in the constructor and the dot stays hidden
 * until show starts the pulse. showWithTitle adds a caption and a repeating timer that steps its
 * text, with the label's tag as the step counter. dismiss takes the ring out of the layer tree,
 * and show does not put it back.
 */
#include "sdk/ui/PyxProgressDP.h"

#include "sdk/ui/TimerPyxAddition.h"

#include "host/app/MainQueue.h"
#include "host/ui/BezierPath.h"
#include "host/ui/Label.h"
#include "host/ui/ReplicatorLayer.h"
#include "host/ui/ShapeLayer.h"

#include <cmath>
#include <limits>

namespace sdk {

namespace {

constexpr int kDots = 9;
constexpr double kPulse = 0.7;
constexpr double kDotSize = 13.0;

} // namespace

PyxProgressDP::PyxProgressDP(host::Rect frame) : host::View(frame) {
    initLoadView();
}

PyxProgressDP::~PyxProgressDP() {
    // The main queue keeps a timer until it is invalidated, and this one's block holds a bare
    // pointer to the view, so it must not outlive it.
    if (_timer)
        _timer->invalidate();
}

void PyxProgressDP::initLoadView() {
    const host::Rect b = bounds();
    _dotLayer = std::make_shared<host::ShapeLayer>();
    // The dot's centre lies on the vertical midline, 10 below the top: in a view 100 wide its
    // frame starts at x 43.5, y 3.5.
    _dotLayer->setFrame(host::Rect(b.width / 2 - kDotSize / 2, 10 - kDotSize / 2, kDotSize, kDotSize));
    _dotLayer->setPath(host::BezierPath::roundedRect(host::Rect(0, 0, kDotSize, kDotSize), kDotSize / 2));
    _dotLayer->setFillColor(host::Color::grey(0.5));
    _dotLayer->setMasksToBounds(true);
    // Scale 0 until the pulse runs.
    _dotLayer->setHidden(true);

    _replayer = std::make_shared<host::ReplicatorLayer>();
    _replayer->setFrame(host::Rect(0, 0, b.width, b.height));
    _replayer->setInstanceCount(kDots);
    // Each copy turns about the ring's centre.
    const double cx = b.width / 2, cy = b.height / 2;
    // The turn is 360 / 9 = 40 degrees, so nine instances close the circle evenly.
    _replayer->setInstanceTransform(host::AffineTransform::translation(-cx, -cy)
                                        .concat(host::AffineTransform::rotation(2 * M_PI / kDots))
                                        .concat(host::AffineTransform::translation(cx, cy)));
    // Each copy starts about 0.078 s after the one before; the ninth starts at about 0.62 s, just
    // before the first repeats at 0.7 s.
    _replayer->setInstanceDelay(kPulse / kDots);
    _replayer->addSublayer(_dotLayer);
    layer().addSublayer(_replayer);
}

void PyxProgressDP::show() {
    showLoadView();
}

void PyxProgressDP::showLoadView() {
    host::ScaleAnimation pulse;
    pulse.from = 1.0;
    pulse.to = 0.0;
    pulse.duration = kPulse;
    pulse.timing = host::MediaTiming::EaseInEaseOut;
    pulse.repeatCount = std::numeric_limits<float>::max();
    pulse.beginTime = host::MainQueue::main().now();
    _dotLayer->setHidden(false);
    _dotLayer->addScaleAnimation("transform.scale", pulse);
}

void PyxProgressDP::showWithTitle(const std::string& title) {
    _title = title;
    show();
    auto caption = std::make_shared<host::Label>();
    caption->setTextColor(host::Color::grey(0.5));
    caption->setText(_title + "...");
    caption->setFont(host::Font::system(15));
    caption->sizeToFit();
    const host::Rect ring = _replayer->frame();
    host::Rect frame = caption->frame();
    frame.y = ring.maxY() + 8;
    caption->setFrame(frame);
    // Centring changes x only, and reads the centre after the move so that the y set above is
    // kept.
    caption->setCenter({ring.width / 2, caption->center().y});
    // Step 0 writes three dots again, so the opening "..." stays for two ticks, 0.4 s, before it
    // shrinks.
    caption->setTag(0);
    addSubview(caption);
    // The view's subviews own the label; this bare pointer is valid only while it stays among
    // them.
    _label = caption.get();
    // On a second call the earlier timer would otherwise go on stepping the caption beside the new
    // one.
    if (_timer)
        _timer->invalidate();
    _timer = TimerPyxAddition::scheduledTimerWithTimeInterval(0.2, true,
                                                              [this](host::RunLoopTimer&) { changeLable(); });
}

void PyxProgressDP::changeLable() {
    if (!_label)
        return;
    switch (_label->tag()) {
    case 0:
        _label->setText(_title + "...");
        _label->setTag(1);
        break;
    case 1:
        _label->setText(_title + "..");
        _label->setTag(2);
        break;
    default:
        _label->setText(_title + ".");
        _label->setTag(0);
        break;
    }
}

void PyxProgressDP::dimssLoadView() {
    _dotLayer->removeAllAnimations();
    _replayer->removeFromSuperlayer();
}

void PyxProgressDP::dismiss() {
    dimssLoadView();
    if (_label) {
        _label->removeFromSuperview();
        // Cleared along with the removal, since the label may be freed then; changeLable takes
        // null to mean no caption.
        _label = nullptr;
    }
    if (_timer) {
        _timer->invalidate();
        _timer = nullptr;
    }
}

} // namespace sdk
