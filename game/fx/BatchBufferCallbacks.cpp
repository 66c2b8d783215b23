#include "game/fx/BatchBufferCallbacks.h"

namespace gx {
namespace fx {

void BatchBufferCallbacks::draw(Renderer* /*renderer*/, const Mat4& transform, const Vec4& color) {
    // Taken out first: what a callback queues belongs to the next frame.
    std::vector<Callback> due;
    due.swap(_callbacks);
    for (const Callback& callback : due)
        callback(color, transform);
    due.clear();
    if (_callbacks.empty())
        _callbacks.swap(due);
}

} // namespace fx
} // namespace gx
