#pragma once

#include <cstdint>
#include <functional>

namespace gx {
namespace ui {

// The time the widgets read for their drag samples: the time of day unless a source is set,
// so deterministic runs and tests get the same drag speeds on every machine.
class WidgetClock {
public:
    static std::int64_t nowMilliseconds();
    // An empty source brings back the time of day.
    static void setSource(std::function<std::int64_t()> source);
};

} // namespace ui
} // namespace gx
