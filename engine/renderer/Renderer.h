#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Types.h"
#include "renderer/CopyArena.h"
#include "renderer/RenderQueue.h"
#include "renderer/VertexTypes.h"

namespace gx {

class GroupCommandManager;
class MeshCommand;
class Mat4;
class RenderCommand;
class TrianglesCommand;
struct Size;

// The one object through which every frame reaches OpenGL ES. While the scene is
// visited, nodes add render commands to the current render queue; render then sorts the
// queues, draws them group by group, batching runs of triangle commands (and of mesh
// commands) that share a material id, and empties every queue. Main thread only.
// Renderer.cpp holds the queues and their state, RendererBatching.cpp the triangle store.
class Renderer {
public:
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;
    static constexpr int DEFAULT_BATCHES_TO_DRAW = 500;

    // The Director's renderer, for commands that take queue ids or count statistics. The
    // Director, above this layer, installs the provider.
    using Provider = Renderer* (*)();
    static void setProvider(Provider provider) { s_provider = provider; }
    static Renderer* current() { return s_provider ? s_provider() : nullptr; }

    Renderer();
    ~Renderer();

    // Makes the two GL buffers of the triangle store; until then render draws nothing.
    void initGLView();

    // Files the command in the queue on top of the group stack. A triangles command's
    // vertices and indices are copied as it is queued, and the render reads the copy: what a
    // script does to the node after its draw (a label's new text, a sprite's new polygon)
    // cannot free what the queue still names.
    void addCommand(RenderCommand* command);
    // Later commands go to that queue until popGroup.
    void pushGroup(int renderQueueID);
    void popGroup();
    // A new empty queue; its id is its index. Queues live as long as the renderer and stay
    // where they are: one made while render draws (a clipping node made in a draw handler)
    // leaves the queue being drawn in place.
    int createRenderQueue();
    // Draws everything queued, then empties the queues and zeroes the force-2D counter.
    void render();
    // How many times the queues were emptied (each render empties them): a command queued
    // once a frame knows by it whether this frame's copy is queued yet.
    std::uint64_t getRenderCount() const { return _renderCount; }
    // Empties every queue and the pending triangles without drawing, and lets go of what was
    // kept for them.
    void clean();
    // Commands queued outside a frame's draw (a script's visit, a render texture drawn into from
    // an update) point at their nodes until the next render: a node taken out of the tree
    // meanwhile is kept to then.
    bool hasQueuedCommands() const;
    void keepUntilRendered(Ref* object);
    // Sizes a node's own array of commands. While commands are queued, one of them may be in
    // the array: the old array is then kept whole until the render (its commands stay where
    // they are) and the node goes on with a new one.
    template <typename Command> void resizeCommands(std::vector<Command>& commands, std::size_t size) {
        if (commands.size() == size)
            return;
        if (!commands.empty() && hasQueuedCommands()) {
            _keptCommands.push_back(std::make_shared<std::vector<Command>>(std::move(commands)));
            commands = std::vector<Command>();
        }
        commands.resize(size);
    }

    // Clears colour and depth of the bound frame buffer; depth writes are on only for the clear.
    void clear();
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }
    // Depth testing (clear depth 1, less-or-equal) for the 2D groups.
    void setDepthTest(bool enable);
    bool getDepthTest() const { return _isDepthTestFor2D; }

    // Culling for sprites and labels: false only when the default camera visits and the
    // content's centre projects outside the visible area grown by its half extents.
    bool checkVisibility(const Mat4& transform, const Size& size);

    // Raised while a HUD subtree visits, to keep its 2D commands in the 2D group under a
    // camera of flag 2. Zeroed by every render.
    static void setForce2DQueue(bool force) { s_force2DQueueCount += force ? 1 : -1; }
    static int getForce2DQueueCount() { return s_force2DQueueCount; }

    // Every place that issues a GL draw adds one batch and its index (or vertex) count.
    void addDrawnBatches(std::int64_t count) { _drawnBatches += count; }
    void addDrawnVertices(std::int64_t count) { _drawnVertices += count; }
    std::int64_t getDrawnBatches() const { return _drawnBatches; }
    std::int64_t getDrawnVertices() const { return _drawnVertices; }
    // The Director zeroes the statistics right before the running scene renders.
    void clearDrawStats() {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

    int getRenderQueueCount() const { return static_cast<int>(_renderGroups.size()); }
    const RenderQueue& getRenderQueue(int id) const { return *_renderGroups[static_cast<std::size_t>(id)]; }
    // How many entries the batch list holds now; it grows by 1.4 when a flush needs more.
    int getBatchCapacity() const { return static_cast<int>(_triBatchesToDraw.size()); }

protected:
    struct TriBatchToDraw {
        TrianglesCommand* cmd = nullptr;
        int indicesToDraw = 0;
        int offset = 0;
    };

    void visitRenderQueue(RenderQueue& queue);
    void setGroupState(RenderQueue::QUEUE_GROUP group);
    void processRenderCommand(RenderCommand* command);
    // How many commands ahead visitRenderQueue asks the cache for.
    static constexpr std::size_t PREFETCH_DISTANCE = 8;
    static void prefetchCommand(const RenderCommand* command);
    static void prefetchVertices(const RenderCommand* command);
    void flush();
    void flush3D();
    void drawBatchedTriangles();
    // Whether the stores take the command without drawing what they hold first.
    bool hasRoomFor(int vertexCount, int indexCount) const {
        return _filledVertex + vertexCount <= VBO_SIZE && _filledIndex + indexCount <= VBO_SIZE;
    }
    // The CPU half of the triangle batching, done as each command is queued so that the
    // command is read once: its vertices and indices go into the stores and it joins or
    // opens a batch. The caller made room.
    void queueTriangles(TrianglesCommand* command);
    void fillVerticesAndIndices(const TrianglesCommand* command);
    // Forgets the queued triangles and their batches.
    void resetTriangleStore();
    // The copy addCommand takes of a triangles command's arrays.
    void copyTriangles(TrianglesCommand* command);

    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<int> _commandGroupStack;
    std::vector<std::unique_ptr<RenderQueue>> _renderGroups;
    // The queue of the group on top of the stack.
    RenderQueue* _currentQueue = nullptr;
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<TrianglesCommand*> _queuedTriangleCommands;
    // The arrays of the triangles commands queued since the last render (addCommand).
    CopyArena<V3F_C4B_T2F> _queuedVertices;
    CopyArena<unsigned short> _queuedIndices;
    std::unique_ptr<V3F_C4B_T2F[]> _verts;
    std::unique_ptr<unsigned short[]> _indices;
    unsigned _buffersVBO[2] = {0, 0};
    std::vector<TriBatchToDraw> _triBatchesToDraw;
    // Batches in use in _triBatchesToDraw, and the material id the last one can take.
    std::size_t _batchCount = 0;
    std::int64_t _prevMaterialID = -1;
    int _filledVertex = 0;
    int _filledIndex = 0;
    bool _glViewAssigned = false;
    std::uint64_t _renderCount = 0;
    std::vector<RefPtr<Ref>> _keptUntilRendered;
    std::vector<std::shared_ptr<void>> _keptCommands;
    std::int64_t _drawnBatches = 0;
    std::int64_t _drawnVertices = 0;
    bool _isDepthTestFor2D = false;
    GroupCommandManager* _groupCommandManager = nullptr;

private:
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    static Provider s_provider;
    static int s_force2DQueueCount;
};

} // namespace gx
