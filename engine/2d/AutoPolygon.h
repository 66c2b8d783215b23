#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2d/PolygonInfo.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace gx {

class Image;

// Traces the solid pixels of an image into a triangle mesh: outline, point reduction,
// expansion by a margin clipped to the rectangle, constrained Delaunay triangulation.
class AutoPolygon {
public:
    explicit AutoPolygon(const std::string& filename);
    ~AutoPolygon();
    AutoPolygon(const AutoPolygon&) = delete;
    AutoPolygon& operator=(const AutoPolygon&) = delete;

    // rect in points; the zero rectangle means the whole image.
    static PolygonInfo generatePolygon(const std::string& filename, const Rect& rect = Rect(),
                                       float epsilon = 2.0f, float threshold = 0.05f);

    PolygonInfo generateTriangles(const Rect& rect = Rect(), float epsilon = 2.0f, float threshold = 0.05f);

    // The pipeline's steps; rect is the real rectangle in pixels.
    std::vector<Vec2> trace(const Rect& rect, float threshold);
    std::vector<Vec2> reduce(const std::vector<Vec2>& points, const Rect& rect, float epsilon);
    std::vector<Vec2> expand(const std::vector<Vec2>& points, const Rect& rect, float epsilon);
    TrianglesCommand::Triangles triangulate(const std::vector<Vec2>& points);
    void calculateUV(const Rect& rect, V3F_C4B_T2F* verts, int count) const;

private:
    bool isSolid(int x, int y, float threshold) const;
    int squareValue(int x, int y, const Rect& rect, float threshold) const;

    std::unique_ptr<Image> _image;
    const unsigned char* _pixels = nullptr;
    std::string _imageFile;
    uint32_t _width = 0;
    uint32_t _height = 0;
    float _contentScale = 1.0f;
};

} // namespace gx
