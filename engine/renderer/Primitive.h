#pragma once

#include "base/Ref.h"

namespace gx {

class IndexBuffer;
class VertexData;

// Vertex data with an optional index buffer, drawn as one GL primitive.
class Primitive : public Ref {
public:
    // Autoreleased; null without vertex data. The index buffer may be null.
    static Primitive* create(VertexData* vertexData, IndexBuffer* indexBuffer, unsigned type);

    ~Primitive() override;

    void setStart(int start) { _start = start; }
    void setCount(int count) { _count = count; }
    void setType(unsigned type) { _type = type; }
    int getStart() const { return _start; }
    int getCount() const { return _count; }
    unsigned getType() const { return _type; }
    VertexData* getVertexData() const { return _vertexData; }
    IndexBuffer* getIndexBuffer() const { return _indexBuffer; }

    // Start and count are in indices with an index buffer, else in vertices.
    void draw();

private:
    Primitive() = default;
    Primitive(const Primitive&) = delete;
    Primitive& operator=(const Primitive&) = delete;

    VertexData* _vertexData = nullptr;
    IndexBuffer* _indexBuffer = nullptr;
    int _start = 0;
    int _count = 0;
    unsigned _type = 0;
};

} // namespace gx
