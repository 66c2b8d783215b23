/*
 * Passes each call for an effect's deferred drawing on to the buffers held by batch key: reset and
 * draw walk the same ordered map, while clear deletes the buffers, so pointers got from getBuffer
 * must not be used after it.
 */
#include "game/fx/BatchRenderer.h"

#include "base/Log.h"

namespace gx {
namespace fx {

void BatchRenderer::forEach(const std::function<void(BatchBufferInterface*)>& function) {
    for (auto& entry : _buffers)
        function(entry.second.get());
}

void BatchRenderer::draw(Renderer* renderer, const Mat4& transform, const Vec4& color) {
    for (auto& entry : _buffers)
        entry.second->draw(renderer, transform, color);
}

void BatchRenderer::reset() {
    for (auto& entry : _buffers)
        entry.second->reset();
}

void BatchRenderer::clear() {
    _buffers.clear();
}

void BatchRenderer::refuseKind(int key) const {
    log("effect %s: batch key %d holds another kind of buffer; the drawable is not drawn",
        _effectName.c_str(), key);
}

} // namespace fx
} // namespace gx
