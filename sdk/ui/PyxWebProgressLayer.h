#pragma once

#include <memory>

#include "host/ui/ShapeLayer.h"

namespace host {
class RunLoopTimer;
}

namespace sdk {

// A thin orange bar for page loads: it creeps to about 0.81 in 2.4 s, then slowly to 0.97
// where it waits, and reaches the end only when the page has loaded.
class PyxWebProgressLayer : public host::ShapeLayer {
public:
    // A new bar with that frame, paused.
    static std::shared_ptr<PyxWebProgressLayer> layerWithFrame(host::Rect frame);
    ~PyxWebProgressLayer() override;

    void startLoad();
    // Jumps to the end and removes the bar 0.25 s later.
    void finishedLoad();
    void closeTimer();
    // A timer step.
    void pathChanged();
    const char* className() const override { return "PyxWebProgressLayer"; }

    static constexpr double kTick = 0.03;

private:
    void initialize(const std::weak_ptr<PyxWebProgressLayer>& self);

    std::shared_ptr<host::RunLoopTimer> _timer;
    double _plusWidth = 0.01;
};

} // namespace sdk
