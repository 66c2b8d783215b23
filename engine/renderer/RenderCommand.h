#pragma once

#include <cstddef>
#include <cstdint>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace gx {

class Mat4;

// The unit of work a node hands the renderer while the scene is visited. Commands are
// members of the nodes that queue them and are set up again every frame they draw; the
// renderer never owns one.
class RenderCommand {
public:
    enum class Type {
        UNKNOWN_COMMAND = 0,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        TRIANGLES_COMMAND = 7,
    };

    // The visit flag that 3D mesh draws set.
    static constexpr std::uint32_t VISIT_RENDER_AS_3D = 8;

    virtual ~RenderCommand() = default;

    // Stores the global z; with VISIT_RENDER_AS_3D the command becomes 3D and, under a
    // visiting camera, takes the depth of its position in that camera's view.
    void init(float globalZOrder, const Mat4& modelViewTransform, std::uint32_t flags);

    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool transparent) { _isTransparent = transparent; }
    bool isSkipBatching() const { return _isSkipBatching; }
    void setSkipBatching(bool skip) { _isSkipBatching = skip; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    // Carried for the 3D queues; nothing orders by it.
    float getDepth() const { return _depth; }

protected:
    // What the command reads at the render besides its node (a program state, an atlas, a
    // primitive, a material), held from its init until the next: the node may replace and drop
    // its own reference after the draw that queued the command, and the render still reads it.
    static constexpr std::size_t kHeldReads = 2;
    void holdRead(std::size_t slot, Ref* object) {
        if (_heldReads[slot].get() != object)
            _heldReads[slot].reset(object);
    }

    RenderCommand() = default;
    RenderCommand(const RenderCommand&) = default;
    RenderCommand& operator=(const RenderCommand&) = default;

    Type _type = Type::UNKNOWN_COMMAND;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _isSkipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
    RefPtr<Ref> _heldReads[kHeldReads];
};

} // namespace gx
