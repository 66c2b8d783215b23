/*
 * Sets a command's global order, 3D flag and depth from the visit's flags and matrix.
 */
#include "renderer/RenderCommand.h"

#include "renderer/VisitingCamera.h"

namespace gx {

void RenderCommand::init(float globalZOrder, const Mat4& modelViewTransform, std::uint32_t flags) {
    _globalOrder = globalZOrder;
    if (flags & VISIT_RENDER_AS_3D) {
        // Without a visiting camera the last depth stays.
        const VisitingCamera::Hooks& hooks = VisitingCamera::getHooks();
        if (VisitingCamera::isVisiting() && hooks.depthInView)
            _depth = hooks.depthInView(modelViewTransform);
        _is3D = true;
    } else {
        _is3D = false;
        // A command reused for 2D must not keep the depth of an earlier 3D init.
        _depth = 0.0f;
    }
}

} // namespace gx
