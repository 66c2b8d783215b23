/*
 * Turns sprite quads into a triangle list over one static index array. init checks the count, has
 * reIndex grow the array when needed, then passes vertices and indices to TrianglesCommand. An
 * index depends only on its quad's position in the list, so commands of different sizes can read
 * the same array from its start.
 */
#include "renderer/QuadCommand.h"

#include "base/Log.h"
#include "renderer/QuadIndices.h"
#include "renderer/Texture2D.h"

namespace gx {

unsigned short* QuadCommand::s_indices = nullptr;
int QuadCommand::s_indexCapacity = -1;

void QuadCommand::init(float globalOrder, unsigned textureName, GLProgramState* programState,
                       BlendFunc blendFunc, V3F_C4B_T2F_Quad* quads, int quadCount, const Mat4& modelView,
                       std::uint32_t flags) {
    if (quadCount > MAX_QUADS || quadCount < 0) {
        // Wrapped 16-bit indices would draw other quads' vertices.
        log("QuadCommand: %d quads refused, at most %d fit one index array", quadCount, MAX_QUADS);
        quadCount = 0;
    }
    const int indicesCount = quadCount * 6;
    // _indexSize is this command's own record and starts at -1, so the first init reaches reIndex
    // even with 0 quads.
    if (_indexSize < indicesCount)
        reIndex(indicesCount);

    Triangles triangles;
    triangles.verts = quadCount > 0 ? &quads->tl : nullptr;
    triangles.vertCount = quadCount * 4;
    triangles.indices = s_indices;
    triangles.indexCount = indicesCount;
    TrianglesCommand::init(globalOrder, textureName, programState, blendFunc, triangles, modelView, flags);
}

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* programState,
                       BlendFunc blendFunc, V3F_C4B_T2F_Quad* quads, int quadCount, const Mat4& modelView,
                       std::uint32_t flags) {
    init(globalOrder, texture ? texture->getName() : 0, programState, blendFunc, quads, quadCount, modelView,
         flags);
    setAlphaTextureName(texture ? texture->getAlphaTextureName() : 0);
}

void QuadCommand::reIndex(int indicesCount) {
    if (s_indexCapacity == -1 && indicesCount <= 2048)
        indicesCount = 2048;
    // False when another command has already grown the array enough: the same values are then
    // rewritten and only the size is recorded.
    if (indicesCount > s_indexCapacity) {
        // The old array stays alive with this command: commands queued earlier point into it.
        _ownedIndices.emplace_back(s_indices);
        // The extra quarter saves regrowing for small increases: 2048 becomes 2560, while 65532
        // would become 81915 and is cut to 65536.
        s_indexCapacity = static_cast<int>(static_cast<float>(indicesCount) * 1.25f);
        if (s_indexCapacity > 65536)
            s_indexCapacity = 65536;
        s_indices = new unsigned short[static_cast<std::size_t>(s_indexCapacity)];
        indicesCount = s_indexCapacity;
    }
    // Only whole quads are filled: 2560 / 6 gives 426 quads, or 2556 indices, and one more quad
    // needs 2562, which forces a regrow.
    fillQuadIndices(s_indices, s_indexCapacity / 6);
    _indexSize = indicesCount;
}

} // namespace gx
