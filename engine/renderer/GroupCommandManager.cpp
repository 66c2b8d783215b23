/*
 * Serves ids that were given back first and asks the renderer for another queue only when none is
 * left.
 */
#include "renderer/GroupCommandManager.h"

#include "base/Log.h"
#include "renderer/Renderer.h"

namespace gx {

int GroupCommandManager::getGroupID() {
    if (!_unusedIDs.empty()) {
        const int id = _unusedIDs.back();
        _unusedIDs.pop_back();
        return id;
    }
    if (!_renderer) {
        log("GroupCommandManager: no renderer to make a render queue");
        return -1;
    }
    return _renderer->createRenderQueue();
}

void GroupCommandManager::releaseGroupID(int groupID) {
    // Keeps 0 and the -1 of a failed request out of the list.
    if (groupID > 0)
        _unusedIDs.push_back(groupID);
}

} // namespace gx
