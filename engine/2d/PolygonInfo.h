#pragma once

#include <string>

#include "math/Rect.h"
#include "renderer/TrianglesCommand.h"

namespace gx {

// A triangle mesh covering the solid part of a sprite's image. It owns its arrays
// unless they were handed in with setQuad or setTriangles.
class PolygonInfo {
public:
    PolygonInfo() = default;
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // Borrows the quad's four vertices and the shared quad index table.
    void setQuad(V3F_C4B_T2F_Quad* quad);
    // Borrows the other mesh's arrays.
    void setTriangles(const TrianglesCommand::Triangles& other);

    unsigned getVertCount() const { return static_cast<unsigned>(triangles.vertCount); }
    unsigned getTrianglesCount() const { return static_cast<unsigned>(triangles.indexCount / 3); }
    // Signed: counter-clockwise triangles count positive.
    float getArea() const;

    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect) { _rect = rect; }
    const std::string& getFilename() const { return _filename; }
    void setFilename(const std::string& filename) { _filename = filename; }
    bool ownsArrays() const { return _ownsArrays; }

    TrianglesCommand::Triangles triangles;

private:
    void releaseArrays();

    bool _ownsArrays = true;
    Rect _rect;
    std::string _filename;
};

} // namespace gx
