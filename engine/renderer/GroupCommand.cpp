/*
 * Borrows a render queue id from the manager at construction, trades it in init and returns it on
 * destruction; without a manager the id stays -1.
 */
#include "renderer/GroupCommand.h"

#include "base/Log.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/Renderer.h"

namespace gx {

GroupCommand::GroupCommand() {
    _type = Type::GROUP_COMMAND;
    Renderer* renderer = Renderer::current();
    _manager = renderer ? renderer->getGroupCommandManager() : nullptr;
    if (!_manager) {
        log("GroupCommand: no renderer gives render queues; the group draws nothing");
        return;
    }
    _manager->retain();
    _renderQueueID = _manager->getGroupID();
}

GroupCommand::~GroupCommand() {
    if (_manager) {
        _manager->releaseGroupID(_renderQueueID);
        _manager->release();
    }
}

void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    if (!_manager)
        return;
    // Giving back first lets the manager reuse this id, so init need not grow the renderer's queue
    // list.
    _manager->releaseGroupID(_renderQueueID);
    _renderQueueID = _manager->getGroupID();
}

} // namespace gx
