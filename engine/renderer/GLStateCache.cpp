#include "renderer/GLStateCache.h"

#include <GLES2/gl2.h>

namespace gx {
namespace GL {

namespace {

// Factors no GL call ever takes: the first blendFunc always reaches GL.
constexpr unsigned kUnknownFactor = 0xFFFFFFFFu;
unsigned s_blendSource = kUnknownFactor;
unsigned s_blendDest = kUnknownFactor;

} // namespace

void blendFunc(unsigned sfactor, unsigned dfactor) {
    if (sfactor == s_blendSource && dfactor == s_blendDest)
        return;
    s_blendSource = sfactor;
    s_blendDest = dfactor;
    glBlendFunc(sfactor, dfactor);
}

void invalidateStateCache() {
    s_blendSource = kUnknownFactor;
    s_blendDest = kUnknownFactor;
}

void notifyProjectionChanged() {}

} // namespace GL
} // namespace gx
