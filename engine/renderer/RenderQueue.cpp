#include "renderer/RenderQueue.h"

#include <algorithm>

#include <GLES2/gl2.h>

#include "renderer/RenderCommand.h"
#include "renderer/Renderer.h"
#include "renderer/StateBlock.h"
#include "renderer/VisitingCamera.h"

namespace gx {

void RenderQueue::fileByOrder(RenderCommand* command) {
    const float z = command->getGlobalOrder();
    if (z < 0.0f) {
        _commands[GLOBALZ_NEG].push_back(command);
        return;
    }
    if (z > 0.0f) {
        _commands[GLOBALZ_POS].push_back(command);
        return;
    }
    // z is 0 (or not a number): only a camera of flag 2 gets real 3D groups.
    if (VisitingCamera::cameraFlag() != 2) {
        _commands[GLOBALZ_ZERO].push_back(command);
    } else if (command->is3D()) {
        _commands[command->isTransparent() ? TRANSPARENT_3D : OPAQUE_3D].push_back(command);
    } else {
        // 2D content under such a camera shares the transparent-3D pass in submission order,
        // unless a HUD subtree asked to stay 2D.
        _commands[Renderer::getForce2DQueueCount() != 0 ? GLOBALZ_ZERO : TRANSPARENT_3D].push_back(command);
    }
}

std::size_t RenderQueue::size() const {
    std::size_t total = 0;
    for (const auto& list : _commands)
        total += list.size();
    return total;
}

void RenderQueue::sort() {
    auto byGlobalZ = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    };
    // Scenes mostly queue these in order already: a check is a read, a sort a copy.
    for (QUEUE_GROUP group : {GLOBALZ_NEG, GLOBALZ_POS}) {
        std::vector<RenderCommand*>& list = _commands[group];
        if (!std::is_sorted(list.begin(), list.end(), byGlobalZ))
            std::stable_sort(list.begin(), list.end(), byGlobalZ);
    }
}

void RenderQueue::clear() {
    for (auto& list : _commands)
        list.clear();
}

void RenderQueue::saveRenderState() {
    _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE;
    _isCullEnabled = glIsEnabled(GL_CULL_FACE) != GL_FALSE;
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    _isDepthWrite = depthWrite != GL_FALSE;
}

void RenderQueue::restoreRenderState() {
    if (_isCullEnabled)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (_isDepthEnabled)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(_isDepthWrite ? GL_TRUE : GL_FALSE);
    if (RenderState::StateBlock* recorded = RenderState::StateBlock::getDefault()) {
        recorded->setCullFace(_isCullEnabled);
        recorded->setDepthTest(_isDepthEnabled);
        recorded->setDepthWrite(_isDepthWrite);
    }
}

} // namespace gx
