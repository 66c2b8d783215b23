/*
 * Reads the time in milliseconds from a replaceable source, held in a function-local static so
 * that it is constructed on first use, whatever the initialisation order elsewhere.
 */
#include "ui/WidgetClock.h"

#include <utility>

#include "base/Utils.h"

namespace gx {
namespace ui {

namespace {

std::function<std::int64_t()>& clockSource() {
    static std::function<std::int64_t()> source;
    return source;
}

} // namespace

std::int64_t WidgetClock::nowMilliseconds() {
    const std::function<std::int64_t()>& source = clockSource();
    return source ? source() : utils::getTimeInMilliseconds();
}

void WidgetClock::setSource(std::function<std::int64_t()> source) {
    clockSource() = std::move(source);
}

} // namespace ui
} // namespace gx
