#pragma once

#include "renderer/RenderCommand.h"

namespace gx {

class GroupCommandManager;

// Draws a whole render queue in place: a node queues it, pushes its queue id as the
// renderer's group, visits its subtree and pops the group.
class GroupCommand : public RenderCommand {
public:
    // Takes a queue id from the Director's renderer (Renderer::current).
    GroupCommand();
    // Gives the id back.
    ~GroupCommand() override;

    // Stores the global z and trades the queue id for a fresh one (the same one when no
    // other was given back in between).
    void init(float globalOrder);

    int getRenderQueueID() const { return _renderQueueID; }

private:
    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    GroupCommandManager* _manager = nullptr; // retained: it may outlive its renderer
    int _renderQueueID = -1;
};

} // namespace gx
