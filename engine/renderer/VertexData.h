#pragma once

#include <cstddef>
#include <map>

#include "base/Ref.h"

namespace gx {

class VertexBuffer;

// How one vertex attribute is read from the bytes of a vertex.
struct VertexStreamAttribute {
    bool normalize = false;
    int offset = 0;   // bytes into the vertex
    int semantic = 0; // the vertex attribute location it feeds
    unsigned type = 0;
    int size = 0; // components
};

// A set of vertex streams, each a vertex buffer with the attribute it feeds, keyed by semantic.
class VertexData : public Ref {
public:
    static VertexData* create();

    ~VertexData() override;

    // Adds the stream, or replaces the one of the same semantic. False for no buffer.
    bool setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream);
    // Enables exactly the streams' attributes and points each at its buffer.
    void use();

    size_t getStreamCount() const { return _streams.size(); }
    VertexBuffer* getStreamBuffer(int semantic) const;
    // The attribute of the stream feeding the semantic; null when none does.
    const VertexStreamAttribute* getStreamAttribute(int semantic) const;

private:
    struct Stream {
        VertexBuffer* buffer = nullptr;
        VertexStreamAttribute attribute;
    };

    VertexData() = default;
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    std::map<int, Stream> _streams;
};

} // namespace gx
