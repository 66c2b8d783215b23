#pragma once

#include <memory>
#include <vector>

#include "renderer/TrianglesCommand.h"

namespace gx {

// Sprite quads drawn as triangles through one process-wide quad index array, so a quad
// command needs no index memory of its own.
class QuadCommand : public TrianglesCommand {
public:
    // At most this many quads: 16-bit indices address no more.
    static constexpr int MAX_QUADS = 65536 / 6;

    QuadCommand() = default;
    ~QuadCommand() override = default;

    using TrianglesCommand::init;
    // quads are borrowed until the renderer has drawn them. More than MAX_QUADS quads
    // are refused with a log line: the command then draws nothing.
    void init(float globalOrder, unsigned textureName, GLProgramState* programState, BlendFunc blendFunc,
              V3F_C4B_T2F_Quad* quads, int quadCount, const Mat4& modelView, std::uint32_t flags);
    // The same with the texture's name and its companion alpha texture (bound on unit 1).
    void init(float globalOrder, Texture2D* texture, GLProgramState* programState, BlendFunc blendFunc,
              V3F_C4B_T2F_Quad* quads, int quadCount, const Mat4& modelView, std::uint32_t flags);

    // The shared array's length in indices, -1 before the first quad command.
    static int getSharedIndexCapacity() { return s_indexCapacity; }
    static const unsigned short* getSharedIndices() { return s_indices; }

private:
    void reIndex(int indicesCount);

    int _indexSize = -1;
    // Earlier shared arrays this command replaced: commands queued before still read them.
    std::vector<std::unique_ptr<unsigned short[]>> _ownedIndices;

    static unsigned short* s_indices;
    static int s_indexCapacity;
};

} // namespace gx
