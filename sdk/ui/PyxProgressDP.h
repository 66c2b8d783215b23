#pragma once

#include <memory>
#include <string>

#include "host/ui/View.h"

namespace host {
class Label;
class Layer;
class ReplicatorLayer;
class RunLoopTimer;
class ShapeLayer;
} // namespace host

namespace sdk {

// A loading indicator: nine dots pulsing one after another round a ring, with an optional
// caption whose trailing dots change every 0.2 s.
class PyxProgressDP : public host::View {
public:
    explicit PyxProgressDP(host::Rect frame);
    ~PyxProgressDP() override;

    void show();
    void showWithTitle(const std::string& title);
    // Stops for good: the ring is removed and the caption with its timer.
    void dismiss();

    const std::string& title() const { return _title; }
    host::Label* label() const { return _label; }
    const char* className() const override { return "PyxProgressDP"; }

    // A caption step: "%@..." then "%@.." then "%@." round again.
    void changeLable();

private:
    void initLoadView();
    void showLoadView();
    void dimssLoadView();

    std::string _title;
    host::Label* _label = nullptr;
    std::shared_ptr<host::RunLoopTimer> _timer;
    std::shared_ptr<host::ShapeLayer> _dotLayer;
    std::shared_ptr<host::ReplicatorLayer> _replayer;
};

} // namespace sdk
