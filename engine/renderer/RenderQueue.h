#pragma once

#include <cstddef>
#include <vector>

#include "renderer/RenderCommand.h"
#include "renderer/VisitingCamera.h"

namespace gx {

// One render queue: five command lists by queue group, and the GL flags saved while the
// queue is drawn. Holds no command past the renderer's render.
class RenderQueue {
public:
    enum QUEUE_GROUP {
        GLOBALZ_NEG = 0,
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBALZ_ZERO = 3,
        GLOBALZ_POS = 4,
        QUEUE_COUNT = 5,
    };

    // Files the command by its global z, its 3D and transparent flags, the visiting
    // camera's flag and the force-2D counter. Inline for the common case: a 2D command of
    // global z 0 under any camera but one of flag 2.
    void push_back(RenderCommand* command) {
        if (command->getGlobalOrder() == 0.0f && VisitingCamera::cameraFlag() != 2)
            _commands[GLOBALZ_ZERO].push_back(command);
        else
            fileByOrder(command);
    }
    // Commands in all groups.
    std::size_t size() const;
    // Stable sort of the two non-zero global-z groups; the others keep submission order.
    void sort();
    // Empties every group, keeping their memory.
    void clear();
    const std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) const { return _commands[group]; }
    std::size_t getSubQueueSize(QUEUE_GROUP group) const { return _commands[group].size(); }

    // Reads depth test, cull face and the depth write mask from GL.
    void saveRenderState();
    // Puts those three back in GL.
    void restoreRenderState();

private:
    void fileByOrder(RenderCommand* command);

    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    bool _isDepthWrite = false;
};

} // namespace gx
