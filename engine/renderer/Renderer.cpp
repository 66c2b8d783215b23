/*
 * Collects draw commands in queues and turns them into GL calls in a fixed group order. addCommand
 * files into the queue on top of the group stack; render sorts every queue, visits queue 0 and
 * descends into another where a group command names it. Triangles and batchable meshes are held
 * back for merging, and custom, batch, primitive and group commands flush them first, so drawing
 * keeps the queue's order. clean then empties the queues before it lets go of the objects kept for
 * them. Per-group GL state is mirrored in the default state block.
 */
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <GLES2/gl2.h>

#include "base/FrameHold.h"
#include "base/Log.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec3.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/MeshCommand.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/StateBlock.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VisitingCamera.h"

namespace gx {

// Null until setProvider is called, and current() then answers null.
Renderer::Provider Renderer::s_provider = nullptr;
int Renderer::s_force2DQueueCount = 0;

// The batch list starts with entries in it because queueTriangles writes entry 0 without checking
// the size. Queue 0 and the 0 at the bottom of the stack belong together: popGroup never removes
// that entry.
Renderer::Renderer()
    : _verts(new V3F_C4B_T2F[VBO_SIZE]), _indices(new unsigned short[INDEX_VBO_SIZE]),
      _triBatchesToDraw(DEFAULT_BATCHES_TO_DRAW) {
    _groupCommandManager = new GroupCommandManager(this);
    _commandGroupStack.push_back(0);
    _renderGroups.emplace_back(new RenderQueue());
    _currentQueue = _renderGroups.front().get();
    _queuedTriangleCommands.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
}

// Kept objects go first, while the queues and the group manager still exist for whatever their
// destructors call. The GL buffers are deleted only if initGLView made them.
Renderer::~Renderer() {
    _keptUntilRendered.clear();
    _keptCommands.clear();
    _renderGroups.clear();
    // Group commands may still hold the manager; they must not reach this renderer.
    _groupCommandManager->detachRenderer();
    _groupCommandManager->release();
    if (_glViewAssigned)
        glDeleteBuffers(2, _buffersVBO);
}

void Renderer::initGLView() {
    // A new view is a new context: names made in an older one mean nothing here.
    glGenBuffers(2, _buffersVBO);
    _glViewAssigned = true;
}

void Renderer::addCommand(RenderCommand* command) {
    if (command->getType() == RenderCommand::Type::TRIANGLES_COMMAND)
        copyTriangles(static_cast<TrianglesCommand*>(command));
    // The queue stores the bare pointer, so the command itself must stay alive and in place until
    // the next render or clean; only triangle arrays are copied.
    _currentQueue->push_back(command);
}

void Renderer::copyTriangles(TrianglesCommand* command) {
    const TrianglesCommand::Triangles& own = command->getTriangles();
    TrianglesCommand::Triangles copy;
    // Negative counts become 0 here, as the casts to size_t below would turn -1 into a huge
    // length.
    copy.vertCount = std::max(own.vertCount, 0);
    copy.indexCount = std::max(own.indexCount, 0);
    // Past the stores it is refused at the render, by its counts alone.
    if (copy.vertCount <= VBO_SIZE && copy.indexCount <= INDEX_VBO_SIZE) {
        copy.verts = _queuedVertices.copy(own.verts, static_cast<std::size_t>(copy.vertCount));
        copy.indices = _queuedIndices.copy(own.indices, static_cast<std::size_t>(copy.indexCount));
        if (copy.verts == nullptr)
            copy.vertCount = 0;
        if (copy.indices == nullptr)
            copy.indexCount = 0;
    }
    command->setQueuedTriangles(copy);
}

void Renderer::pushGroup(int renderQueueID) {
    if (renderQueueID < 0 || renderQueueID >= static_cast<int>(_renderGroups.size())) {
        log("Renderer::pushGroup: there is no render queue %d; commands go to the main queue", renderQueueID);
        renderQueueID = 0;
    }
    // A refused id is still pushed, as 0, so that the caller's matching popGroup removes this
    // entry and not an outer group's.
    _commandGroupStack.push_back(renderQueueID);
    _currentQueue = _renderGroups[static_cast<std::size_t>(renderQueueID)].get();
}

void Renderer::popGroup() {
    // The main queue stays: a pop without its push would leave no queue to add to.
    if (_commandGroupStack.size() <= 1) {
        log("Renderer::popGroup: no group was pushed");
        return;
    }
    _commandGroupStack.pop_back();
    // Goes back to the queue of the enclosing group: with a stack of 0, 2, 5, a pop makes queue 2
    // current again.
    _currentQueue = _renderGroups[static_cast<std::size_t>(_commandGroupStack.back())].get();
}

int Renderer::createRenderQueue() {
    _renderGroups.emplace_back(new RenderQueue());
    // The constructor made queue 0, so the first call returns 1.
    return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::render() {
    if (_glViewAssigned) {
        // All queues are sorted before the first draw, since a group command may lead into any of
        // them halfway through.
        for (const auto& queue : _renderGroups)
            queue->sort();
        visitRenderQueue(*_renderGroups[0]);
    }
    // Runs without a view too; otherwise commands would pile up and point at nodes long gone.
    clean();
    s_force2DQueueCount = 0;
}

void Renderer::clean() {
    for (const auto& queue : _renderGroups)
        queue->clear();
    resetTriangleStore();
    _queuedVertices.reset();
    _queuedIndices.reset();
    _lastBatchedMeshCommand = nullptr;
    ++_renderCount;
    // Let go once the queues are empty: no command left can name them.
    std::vector<RefPtr<Ref>> kept;
    // Swapped into a local, so the references drop at the end of the function. A destructor that
    // calls keepUntilRendered then adds to the emptied member and not to the vector being
    // destroyed.
    kept.swap(_keptUntilRendered);
    _keptCommands.clear();
}

bool Renderer::hasQueuedCommands() const {
    for (const auto& queue : _renderGroups) {
        if (queue->size() > 0)
            return true;
    }
    return false;
}

void Renderer::keepUntilRendered(Ref* object) {
    if (FrameHold::take(object))
        _keptUntilRendered.push_back(RefPtr<Ref>::adopt(object));
}

void Renderer::clear() {
    // A depth mask left off by the last draw would keep the depth buffer from clearing.
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    // The default block must hear of the mask change, or it would go on recording the old value.
    if (RenderState::StateBlock* recorded = RenderState::StateBlock::getDefault())
        recorded->setDepthWrite(false);
}

void Renderer::setDepthTest(bool enable) {
    if (enable) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (RenderState::StateBlock* recorded = RenderState::StateBlock::getDefault()) {
        recorded->setDepthTest(enable);
        if (enable)
            recorded->setDepthFunction(GL_LEQUAL);
    }
    // Besides the immediate GL change, setGroupState reads this flag for the three global-z
    // groups: when true they both test and write depth.
    _isDepthTestFor2D = enable;
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size) {
    const VisitingCamera::Hooks& hooks = VisitingCamera::getHooks();
    // Only the running scene's default camera culls.
    if (!hooks.isDefaultCamera || !hooks.isDefaultCamera() || !hooks.projectGL || !hooks.visibleRect)
        return true;
    Rect visible = hooks.visibleRect();

    const float hx = size.width * 0.5f;
    const float hy = size.height * 0.5f;
    Vec3 centre;
    transform.transformPoint(Vec3(hx, hy, 0.0f), &centre);
    const Vec2 projected = hooks.projectGL(centre);

    const float* m = transform.m;
    // Half the width of the transformed box: the larger reach of its two diagonals along x. A 100
    // by 40 box turned by 90 degrees has hx 50, hy 20, m[0] 0 and m[4] -1, which gives ex 20; ey
    // is likewise 50. Translation plays no part, as it is already in the centre.
    const float ex = std::max(std::fabs(hx * m[0] + hy * m[4]), std::fabs(hx * m[0] - hy * m[4]));
    const float ey = std::max(std::fabs(hx * m[1] + hy * m[5]), std::fabs(hx * m[1] - hy * m[5]));
    // Growing the area by the half extents on each side lets a single point test stand for the
    // whole box. It errs towards visible near the corners.
    visible.origin.x -= ex;
    visible.origin.y -= ey;
    visible.size.width += ex * 2.0f;
    visible.size.height += ey * 2.0f;
    return visible.containsPoint(projected);
}

void Renderer::setGroupState(RenderQueue::QUEUE_GROUP group) {
    // Material passes rely on the default block mirroring what is set here.
    RenderState::StateBlock* recorded = RenderState::StateBlock::getDefault();
    // Does nothing without a default block. The arguments must repeat the GL calls of the same
    // case, so change both together.
    auto record = [recorded](bool depthTest, bool depthWrite, bool blend, bool cullFace) {
        if (!recorded)
            return;
        recorded->setDepthTest(depthTest);
        recorded->setDepthWrite(depthWrite);
        recorded->setBlend(blend);
        recorded->setCullFace(cullFace);
    };
    switch (group) {
    case RenderQueue::OPAQUE_3D:
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        record(true, true, false, true);
        break;
    case RenderQueue::TRANSPARENT_3D:
        glEnable(GL_DEPTH_TEST);
        // Transparent surfaces are tested against the opaque depth but write none, so one does not
        // hide another drawn after it.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        record(true, false, true, true);
        break;
    // Serves the negative, zero and positive global-z groups alike.
    default:
        if (_isDepthTestFor2D) {
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
        } else {
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
        }
        glEnable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        record(_isDepthTestFor2D, _isDepthTestFor2D, true, false);
        break;
    }
    GL::invalidateBlendFunc();
}

// Calls itself through processRenderCommand when a group command names another queue. The saved
// flags live in the queue object, so each nesting level has its own set as long as a queue does
// not contain itself.
void Renderer::visitRenderQueue(RenderQueue& queue) {
    queue.saveRenderState();
    static const RenderQueue::QUEUE_GROUP order[] = {RenderQueue::GLOBALZ_NEG, RenderQueue::OPAQUE_3D,
                                                     RenderQueue::TRANSPARENT_3D, RenderQueue::GLOBALZ_ZERO,
                                                     RenderQueue::GLOBALZ_POS};
    for (RenderQueue::QUEUE_GROUP group : order) {
        const std::vector<RenderCommand*>& commands = queue.getSubQueue(group);
        // An empty group costs no GL state change.
        if (commands.empty())
            continue;
        setGroupState(group);
        // The count is fixed before drawing, so a command added to this group by a draw handler is
        // not drawn in this pass. Indexing the vector afresh each time tolerates its growth
        // meanwhile.
        const std::size_t count = commands.size();
        // With 20 commands, i = 2 asks for command 10 itself and for the vertices of command 6,
        // whose header i = 0 was too late to request.
        for (std::size_t i = 0; i < count; ++i) {
            // Commands live in their nodes, all over the heap: ask for the next ones early.
            if (i + PREFETCH_DISTANCE < count)
                prefetchCommand(commands[i + PREFETCH_DISTANCE]);
            // Half as far ahead the command is in the cache: its vertices, which lie apart.
            if (i + PREFETCH_DISTANCE / 2 < count)
                prefetchVertices(commands[i + PREFETCH_DISTANCE / 2]);
            processRenderCommand(commands[i]);
        }
        // Whatever is still held back must be drawn under this group's state, before the next
        // group changes it.
        flush();
    }
    queue.restoreRenderState();
}

void Renderer::prefetchCommand(const RenderCommand* command) {
    // The header and the triangles' counts and pointers, then the model-view matrix.
    const auto* bytes = reinterpret_cast<const char*>(command);
    // A prefetch is only a hint and does not fault, so reaching beyond a smaller command is
    // harmless.
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
    __builtin_prefetch(bytes + 128);
}

void Renderer::prefetchVertices(const RenderCommand* command) {
    if (command->getType() != RenderCommand::Type::TRIANGLES_COMMAND)
        return;
    const auto* triangles = static_cast<const TrianglesCommand*>(command);
    // A sprite's quad: four 24-byte vertices, on up to three lines.
    const auto* bytes = reinterpret_cast<const char*>(triangles->getQueuedTriangles().verts);
    if (bytes == nullptr)
        return;
    // The offsets are 0, 48 and 95. For vertices that begin 40 bytes into a 64-byte line they land
    // on bytes 40, 88 and 135, one on each of three lines. Integer arithmetic is used because the
    // copy may hold fewer than four vertices.
    const auto at = reinterpret_cast<std::uintptr_t>(bytes);
    for (std::uintptr_t offset : {std::uintptr_t{0}, std::uintptr_t{48}, 4 * sizeof(V3F_C4B_T2F) - 1})
        __builtin_prefetch(reinterpret_cast<const void*>(at + offset));
}

// Triangles and batchable meshes may stay pending after this returns; the other handled types draw
// at once. Each case first flushes what would otherwise be drawn out of order.
void Renderer::processRenderCommand(RenderCommand* command) {
    switch (command->getType()) {
    case RenderCommand::Type::TRIANGLES_COMMAND: {
        // An open mesh run came earlier in the queue, so it is closed before triangles gather.
        flush3D();
        auto* triangles = static_cast<TrianglesCommand*>(command);
        const int vertexCount = triangles->getQueuedTriangles().vertCount;
        const int indexCount = triangles->getQueuedTriangles().indexCount;
        if (vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE) {
            // It would run past the stores; callers split such meshes.
            log("Renderer: triangles of %d vertices and %d indices exceed the batch store, not drawn",
                vertexCount, indexCount);
            return;
        }
        // With 65000 vertices stored, a command of 1000 would make 66000, over the 65536 that
        // 16-bit indices can address. The stored ones are drawn and the store starts again at 0.
        if (!hasRoomFor(vertexCount, indexCount))
            drawBatchedTriangles();
        queueTriangles(triangles);
        break;
    }
    case RenderCommand::Type::MESH_COMMAND: {
        drawBatchedTriangles();
        auto* mesh = static_cast<MeshCommand*>(command);
        // A mesh of the same material joins the open run and needs only batchDraw. Three such
        // meshes in a row give preBatchDraw, three batchDraw calls and, at the next flush3D, one
        // postBatchDraw on the first mesh.
        if (!mesh->isSkipBatching() && _lastBatchedMeshCommand &&
            _lastBatchedMeshCommand->getMaterialID() == mesh->getMaterialID()) {
            mesh->batchDraw();
            break;
        }
        flush3D();
        // Leaves no run open, so the mesh after it starts its own.
        if (mesh->isSkipBatching()) {
            mesh->execute();
        } else {
            mesh->preBatchDraw();
            mesh->batchDraw();
            _lastBatchedMeshCommand = mesh;
        }
        break;
    }
    case RenderCommand::Type::GROUP_COMMAND: {
        // Pending work precedes the nested queue in order, and that queue sets its own GL state.
        flush();
        const int id = static_cast<GroupCommand*>(command)->getRenderQueueID();
        // Queue 0 is the one being drawn; a group without a queue draws nothing.
        if (id > 0 && id < static_cast<int>(_renderGroups.size()))
            visitRenderQueue(*_renderGroups[static_cast<std::size_t>(id)]);
        break;
    }
    case RenderCommand::Type::CUSTOM_COMMAND:
        flush();
        static_cast<CustomCommand*>(command)->execute();
        break;
    case RenderCommand::Type::BATCH_COMMAND:
        flush();
        static_cast<BatchCommand*>(command)->execute();
        break;
    case RenderCommand::Type::PRIMITIVE_COMMAND:
        flush();
        static_cast<PrimitiveCommand*>(command)->execute();
        break;
    default:
        break;
    }
}

// At most one of the two kinds is pending, since each is flushed before the other begins, so the
// order of these calls does not affect the picture.
void Renderer::flush() {
    drawBatchedTriangles();
    flush3D();
}

void Renderer::flush3D() {
    if (_lastBatchedMeshCommand) {
        _lastBatchedMeshCommand->postBatchDraw();
        // Cleared so that a second flush does not end the same run twice, and the next mesh opens
        // a new one even with the same material.
        _lastBatchedMeshCommand = nullptr;
    }
}

} // namespace gx
