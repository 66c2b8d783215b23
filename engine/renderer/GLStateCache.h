#pragma once

namespace gx {
namespace GL {

// Sets the GL blend factors; the call is skipped when the cached pair is the same.
void blendFunc(unsigned sfactor, unsigned dfactor);
// Forgets the cached state, so that the next calls reach GL (a new or reset context).
void invalidateStateCache();
// Hook for state that follows the projection; nothing on this platform.
void notifyProjectionChanged();

} // namespace GL
} // namespace gx
