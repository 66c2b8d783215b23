#pragma once

#include "base/RefPtr.h"
#include "game/fx/Geometry.h"
#include "game/fx/TexCoordTransform.h"
#include "math/Mat4.h"
#include "renderer/CustomCommand.h"
#include "renderer/RenderState.h"

namespace gx {
class GLProgramState;
class Texture2D;
class VertexBuffer;
struct Vec4;

namespace fx {

class BatchBufferCallbacks;

// An open ring band between an upper and a lower rim, shaped in the vertex program from a
// ring of (u, v, angle, height scale) vertices shared by every cylinder of the same segment
// count and mapping. It queues a callback under its batch key, which submits its own
// command, drawn from both sides.
class GeometryCylinder : public Geometry {
public:
    // Segments above this are drawn with this many.
    static constexpr int kMaxSegments = 100;

    GeometryCylinder();
    ~GeometryCylinder() override;

    bool init() override;
    void update(float dt) override;
    void refreshVertices() override {}
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    // The cached ring of a key (segments, plus 1000 with sphere mapping); null before any.
    static VertexBuffer* ringBuffer(int key);
    VertexBuffer* getRingBuffer() const { return _ring; }
    int getSegments() const { return _segments; }
    GLProgramState* getProgramState() const { return _programState.get(); }
    RenderState::StateBlock* getStateBlock() const { return _stateBlock.get(); }
    const CustomCommand& getCommand() const { return _command; }

private:
    void submit(Renderer* renderer, const Vec4& color, const Mat4& effectTransform);
    void render(Renderer* renderer);
    void setMainUniforms();
    void setMaskUniforms();

    TexCoordTransform _main;
    TexCoordTransform _mask;
    Mat4 _transform;
    CustomCommand _command;
    RefPtr<RenderState::StateBlock> _stateBlock;
    RefPtr<Texture2D> _texture;
    RefPtr<GLProgramState> _programState;
    VertexBuffer* _ring = nullptr;              // the ring cache's
    BatchBufferCallbacks* _callbacks = nullptr; // the batch renderer's
    int _segments = 0;
};

} // namespace fx
} // namespace gx
