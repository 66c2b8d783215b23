#pragma once

#include "base/Ref.h"

namespace gx {

// A GL element buffer of a fixed number of 16- or 32-bit indices.
class IndexBuffer : public Ref {
public:
    enum class IndexType { INDEX_TYPE_SHORT_16 = 0, INDEX_TYPE_UINT_32 = 1 };

    // Autoreleased; null when the number is below 1.
    static IndexBuffer* create(IndexType type, int number, unsigned usage = 0x88E4 /* GL_STATIC_DRAW */);

    ~IndexBuffer() override;

    // Writes count indices from index begin on, clamped to the capacity. False when
    // nothing is given or nothing is left to write.
    bool updateIndices(const void* indices, int count, int begin);

    IndexType getType() const { return _type; }
    int getSizePerIndex() const { return _type == IndexType::INDEX_TYPE_UINT_32 ? 4 : 2; }
    int getIndexNumber() const { return _indexNumber; }
    unsigned getVBO() const { return _vbo; }

private:
    IndexBuffer() = default;

    unsigned _vbo = 0;
    IndexType _type = IndexType::INDEX_TYPE_SHORT_16;
    int _indexNumber = 0;
    unsigned _usage = 0;
};

} // namespace gx
