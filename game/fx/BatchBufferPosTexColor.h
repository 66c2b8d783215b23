#pragma once

#include <cstddef>
#include <vector>

#include "base/RefPtr.h"
#include "game/fx/BatchBufferInterface.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/MeshCommand.h"
#include "renderer/RenderState.h"

namespace gx {
class GLProgramState;
class IndexBuffer;
class Texture2D;
class VertexBuffer;

namespace fx {

struct EffectMaterial;

// 44 bytes: colour premultiplied by alpha, texture and mask coordinates, and a position
// already in the scene (the buffer draws with the identity model-view).
struct EffectVertex {
    Vec4 color;
    Vec2 texCoord;
    Vec2 maskTexCoord;
    Vec3 position;
};
static_assert(sizeof(EffectVertex) == 44, "the vertex layout the attributes describe");
static_assert(offsetof(EffectVertex, texCoord) == 16 && offsetof(EffectVertex, position) == 32,
              "attribute offsets");

// Corners 0 to 3, drawn as the triangles 0, 1, 3 and 0, 3, 2.
struct EffectQuad {
    EffectVertex corners[4];
};

// The quads of one batch key, drawn with one material in one indexed command. While one
// user alone has reserved quads the buffer is exclusive: that user writes its quads in
// place and marks them dirty; otherwise users append copies every frame, or claim the next
// quad and write it in place.
class BatchBufferPosTexColor : public BatchBufferInterface {
public:
    // 16-bit indices reach 65,536 vertices.
    static constexpr int kMaxQuads = 16384;
    // Buffers of up to this many quads share one index buffer.
    static constexpr int kSharedIndexQuads = 240;

    BatchBufferPosTexColor();
    ~BatchBufferPosTexColor() override;

    // Before prepare. The first user gets index 0 and keeps the buffer exclusive; a second
    // makes it shared and its index stays untouched. False, with a log line, for a count
    // below 1 or a total past kMaxQuads.
    bool reserveQuads(int count, int& index);
    bool isExclusive() const { return _exclusive; }
    // The vertex at that index (after prepare); null past the vertices.
    EffectVertex* quadAt(int index);
    // False, with a log line, for a null material or one whose uniqueKey differs from the
    // bound one: the data gave one key two materials, and the caller does not draw.
    bool setMaterial(const EffectMaterial* material);
    // Copies after the quads queued this frame; what would pass the reserved quads is
    // dropped. Nothing on an exclusive buffer.
    void appendQuads(const EffectQuad* quads, int count);
    // The next quad of this frame on a shared buffer, to be written in place by `user`, who
    // marks it dirty when it wrote. `claimed` holds the quad `user` claimed last (-1 for none)
    // and receives this one; `kept` tells that it is the same quad and nobody else wrote it
    // since, so it still holds what `user` wrote; otherwise `user` must write all of it. Null
    // past the reserved quads (dropped as appends are) and on an exclusive buffer.
    EffectVertex* claimQuad(const void* user, int& claimed, bool& kept);
    void markDirty() { _dirty = true; }
    void setQuadDrawCount(int count);

    void prepare() override;
    void draw(Renderer* renderer, const Mat4& transform, const Vec4& color) override;
    void reset() override { _quadDrawNum = 0; }

    // What tests look at.
    int getReservedQuads() const { return _reservedQuads; }
    int getQuadDrawCount() const { return _quadDrawNum; }
    IndexBuffer* getIndexBuffer() const { return _indexBuffer.get(); }
    GLProgramState* getProgramState() const { return _programState.get(); }
    RenderState::StateBlock* getStateBlock() const { return _stateBlock.get(); }
    const MeshCommand& getCommand() const { return _command; }
    // The index buffer every buffer of up to kSharedIndexQuads quads draws with.
    static IndexBuffer* sharedIndexBuffer();

private:
    // How many of `count` quads still fit this frame; logs the first overflow.
    int roomFor(int count);

    std::vector<EffectVertex> _vertices;
    // Per reserved quad: who claimed it last, null once anything else wrote it.
    std::vector<const void*> _quadUsers;
    int _reservedQuads = 0;
    int _quadDrawNum = 0;
    bool _exclusive = true;
    bool _dirty = true;
    bool _overflowLogged = false;
    const EffectMaterial* _material = nullptr;
    RefPtr<VertexBuffer> _vertexBuffer;
    RefPtr<IndexBuffer> _indexBuffer;
    RefPtr<Texture2D> _texture;
    RefPtr<GLProgramState> _programState;
    RefPtr<RenderState::StateBlock> _stateBlock;
    Vec4 _color;
    MeshCommand _command;
};

} // namespace fx
} // namespace gx
