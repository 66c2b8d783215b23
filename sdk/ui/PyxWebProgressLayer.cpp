/*
 * Moves the end of a stroked line with a repeating timer to show progress that is estimated, not
 * measured. layerWithFrame creates the timer paused, startLoad lets it run, and pathChanged
 * advances the stroke. finishedLoad stops the timer for good, so a bar serves one load.
 */
#include "sdk/ui/PyxWebProgressLayer.h"

#include "sdk/ui/TimerPyxAddition.h"

#include "host/app/MainQueue.h"
#include "host/ui/ViewKit.h"

namespace sdk {

std::shared_ptr<PyxWebProgressLayer> PyxWebProgressLayer::layerWithFrame(host::Rect frame) {
    auto layer = std::make_shared<PyxWebProgressLayer>();
    layer->setFrame(frame);
    layer->initialize(layer);
    return layer;
}

PyxWebProgressLayer::~PyxWebProgressLayer() {
    closeTimer();
}

void PyxWebProgressLayer::initialize(const std::weak_ptr<PyxWebProgressLayer>& self) {
    setAnchorPoint({0, 0.5});
    setLineWidth(2);
    setStrokeColor(host::Color{1.0, 127.0 / 255.0, 0.0, 1.0});
    setFillColor(host::Color::clear());
    // The queue keeps the block, so a strong reference here would keep the bar alive until the
    // timer was closed.
    _timer = TimerPyxAddition::scheduledTimerWithTimeInterval(kTick, true, [self](host::RunLoopTimer&) {
        if (auto bar = self.lock())
            bar->pathChanged();
    });
    TimerPyxAddition::pause(*_timer);
    const host::ViewKit* kit = host::ViewKit::current();
    const double width = kit ? kit->screenSize().width : frame().width;
    host::BezierPath line;
    line.moveTo({0, 2});
    line.lineTo({width, 2});
    setPath(line);
    setStrokeEnd(0);
    _plusWidth = 0.01;
}

void PyxWebProgressLayer::startLoad() {
    // The first step comes one tick from now; after closeTimer there is no timer and the call does
    // nothing.
    if (_timer)
        TimerPyxAddition::resumeWithTimeInterval(*_timer, kTick);
}

void PyxWebProgressLayer::pathChanged() {
    if (strokeEnd() >= 0.97) {
        if (_timer)
            TimerPyxAddition::pause(*_timer);
        return;
    }
    setStrokeEnd(strokeEnd() + _plusWidth);
    // From here the remaining 0.16 or so takes about 160 ticks, nearly 5 s.
    if (strokeEnd() > 0.8)
        _plusWidth = 0.001;
}

void PyxWebProgressLayer::finishedLoad() {
    // Closed first, so that no later tick touches the full stroke.
    closeTimer();
    setStrokeEnd(1);
    // Found through the superlayer that holds it; a bar taken away meanwhile is left alone.
    std::shared_ptr<host::Layer> self;
    if (host::Layer* parent = superlayer())
        for (const auto& sub : parent->sublayers())
            if (sub.get() == this)
                self = sub;
    // Without a superlayer this stays empty and the delayed block does nothing; a weak reference
    // also lets the bar be freed during the wait.
    std::weak_ptr<host::Layer> weak = self;
    host::MainQueue::main().after(0.25, [weak] {
        if (auto bar = weak.lock()) {
            bar->setHidden(true);
            bar->removeFromSuperlayer();
        }
    });
}

void PyxWebProgressLayer::closeTimer() {
    if (_timer) {
        _timer->invalidate();
        _timer = nullptr;
    }
}

} // namespace sdk
