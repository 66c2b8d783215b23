#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/SizeCaps.h"
#include "renderer/VertexTypes.h"

namespace gx {

class Texture2D;

// One texture and a growable array of quads drawn with it, any run of them in one draw
// call. Quads are edited on the CPU; edits mark the atlas dirty and the next draw
// uploads the changed quads in use. Index arguments are not checked: callers keep them
// within the capacity. Main thread only.
class TextureAtlas : public Ref {
public:
    // 16-bit indices reach four vertices of this many quads and no more.
    static constexpr std::int64_t MAX_CAPACITY = SizeCaps::kAtlasQuads;

    TextureAtlas() = default;
    ~TextureAtlas() override;

    // Empties the atlas, takes the texture (may be null) and room for capacity quads.
    // False, with an empty atlas, when the memory is not there; false, with a log line,
    // for a capacity past MAX_CAPACITY.
    bool initWithTexture(Texture2D* texture, std::int64_t capacity);

    void updateQuad(const V3F_C4B_T2F_Quad& quad, std::int64_t index);
    // The caller makes sure there is room for one more quad.
    void insertQuad(const V3F_C4B_T2F_Quad& quad, std::int64_t index);
    void removeQuadAtIndex(std::int64_t index);
    void removeQuadsAtIndex(std::int64_t index, std::int64_t amount);
    // Forgets every quad; the next draw has nothing to upload.
    void removeAllQuads() { _totalQuads = 0; }
    // These change the count only; the caller marks the atlas (getQuads) when it wrote.
    void increaseTotalQuadsWith(std::int64_t amount) { _totalQuads += amount; }
    void setTotalQuads(std::int64_t count) { _totalQuads = count; }

    // Moves a run of quads to newIndex; the other quads keep their order around it.
    void moveQuadsFromIndex(std::int64_t oldIndex, std::int64_t amount, std::int64_t newIndex);
    // Moves the quads from index to the end so that they start at newIndex. Not marked
    // dirty and the count is kept: the caller finishes the edit.
    void moveQuadsFromIndex(std::int64_t index, std::int64_t newIndex);
    // Zeroes a run of quads; not marked dirty.
    void fillWithEmptyQuadsFromIndex(std::int64_t index, std::int64_t amount);

    // True at once for the same capacity. Shrinking drops the quads past the new end.
    // False, with a log line and the atlas as it was, past MAX_CAPACITY; false, with an
    // empty atlas, when the memory is not there.
    bool resizeCapacity(std::int64_t newCapacity);

    void drawQuads() { drawNumberOfQuads(_totalQuads, 0); }
    // One draw call for count quads from start on, uploading the changes first.
    void drawNumberOfQuads(std::int64_t count, std::int64_t start);

    std::int64_t getTotalQuads() const { return _totalQuads; }
    std::int64_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture.get(); }
    void setTexture(Texture2D* texture) { _texture.reset(texture); }
    // For writing quads in place: marks every quad for the next upload.
    V3F_C4B_T2F_Quad* getQuads();
    const unsigned short* getIndices() const { return _indices.get(); }
    bool isDirty() const { return _dirty; }

    virtual std::string getDescription() const;

private:
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    void setupIndices();
    void mapBuffers();
    void freeArrays();
    // Quads [begin, end) changed since the last upload.
    void touch(std::int64_t begin, std::int64_t end);
    void markDirty(std::int64_t begin, std::int64_t end) {
        touch(begin, end);
        _dirty = true;
    }

    std::unique_ptr<unsigned short[]> _indices;
    unsigned _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    std::int64_t _totalQuads = 0;
    std::int64_t _capacity = 0;
    RefPtr<Texture2D> _texture;
    std::unique_ptr<V3F_C4B_T2F_Quad[]> _quads;
    // Written but not yet uploaded; empty when begin >= end. Unmarked edits widen it
    // too, so whichever edit marks the atlas later uploads them with it.
    std::int64_t _changedBegin = 0;
    std::int64_t _changedEnd = 0;
};

} // namespace gx
