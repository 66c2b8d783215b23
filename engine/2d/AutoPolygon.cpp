/*
 * Turns the solid pixels of an image into a textured triangle mesh. generatePolygon loads the
 * image and runs generateTriangles, which passes its result along a fixed chain: trace walks the
 * outline, reduce drops points, expand grows the shape and cuts it to the rectangle, triangulate
 * builds the mesh with GEOS and calculateUV adds texture coordinates. Within the chain the
 * rectangle is in pixels, while outline points are divided by the content scale and measured from
 * the rectangle's lower left corner with y upward. An empty outline passes through the later steps
 * and ends as an empty mesh.
 */
#include "2d/AutoPolygon.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include <geos_c.h>
#include <polyclipping/clipper.hpp>

#include "base/ClampedInt.h"
#include "base/Log.h"
#include "director/Director.h"
#include "renderer/Image.h"

namespace gx {

namespace {

float contentScaleFactor() {
    return Director::currentContentScaleFactor();
}

// Distance to the endless line through a and b, not to the piece between them. Vertical lines are
// taken first because the slope would divide by zero; that branch also catches a equal to b, where
// only the x distance is measured.
float distanceFromLine(const Vec2& p, const Vec2& a, const Vec2& b) {
    if (a.x == b.x)
        return std::fabs(p.x - b.x);
    if (a.y == b.y)
        return std::fabs(p.y - b.y);
    const float slope = (b.y - a.y) / (b.x - a.x);
    const float intercept = a.y - slope * a.x;
    return std::fabs(slope * p.x - p.y + intercept) / std::sqrt(slope * slope + 1.0f);
}

// Ramer-Douglas-Peucker: keeps the two ends, and splits at the farthest point if it lies more than
// epsilon off the line between them. With epsilon 1, the points (0,0), (1,0.1), (2,5), (3,0) split
// at (2,5); (1,0.1) is then about 0.89 from the line (0,0)-(2,5) and is dropped. The split index
// is never an end, so both halves are shorter and the recursion stops.
std::vector<Vec2> simplify(const std::vector<Vec2>& points, float epsilon) {
    if (points.size() < 3)
        return points;
    float farthest = 0.0f;
    size_t index = 0;
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        const float d = distanceFromLine(points[i], points.front(), points.back());
        if (d > farthest) {
            farthest = d;
            index = i;
        }
    }
    if (index == 0 || farthest <= epsilon)
        return {points.front(), points.back()};
    std::vector<Vec2> left = simplify(std::vector<Vec2>(points.begin(), points.begin() + index + 1), epsilon);
    const std::vector<Vec2> right =
        simplify(std::vector<Vec2>(points.begin() + index, points.end()), epsilon);
    // The split point ends the left half and starts the right one, so one copy is removed.
    left.pop_back();
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// GEOS reports through these handlers; its messages go to our log.
void geosMessage(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to fit the buffer, terminator included.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log("AUTOPOLYGON: triangulation: %s", line);
}

// Ties a GEOS handle to a scope, so each return path of triangulate finishes it. Geometry made
// with the handle must be destroyed before that.
struct GeosContext {
    GeosContext() : handle(initGEOS_r(geosMessage, geosMessage)) {}
    ~GeosContext() { finishGEOS_r(handle); }
    GEOSContextHandle_t handle;
};

} // namespace

AutoPolygon::AutoPolygon(const std::string& filename)
    : _imageFile(filename), _contentScale(contentScaleFactor()) {
    _image.reset(new Image());
    if (!_image->initWithImageFile(filename)) {
        log("AUTOPOLYGON: cannot load the image %s", filename.c_str());
        return;
    }
    if (_image->getRenderFormat() != PixelFormat::RGBA8888) {
        log("AUTOPOLYGON: %s is not 32-bit RGBA; no outline is traced", filename.c_str());
        return;
    }
    // Reached only for a loaded RGBA image. trace returns no points while _pixels is null, and the
    // other steps then have nothing to work on.
    _pixels = _image->getData();
    _width = static_cast<uint32_t>(_image->getWidth());
    _height = static_cast<uint32_t>(_image->getHeight());
}

AutoPolygon::~AutoPolygon() {
    // The holder gives up its pointer first, so the image is let go through its reference count.
    if (_image)
        _image.release()->release();
}

// Reads the alpha byte, the fourth of a pixel's four, and takes no bounds check, so callers must
// pass a pixel inside the image. In an image 10 wide, pixel (3, 2) has its alpha at (2 * 10 + 3) *
// 4 + 3 = 95. Alpha equal to the threshold is not solid.
bool AutoPolygon::isSolid(int x, int y, float threshold) const {
    const size_t at = (static_cast<size_t>(y) * _width + static_cast<size_t>(x)) * 4 + 3;
    return static_cast<float>(_pixels[at]) > threshold;
}

// Describes the four pixels that meet at corner (x, y) as a sum: 1 upper left, 2 upper right, 4
// lower left, 8 lower right. A solid right half gives 2 + 8 = 10. Pixels that do not count add
// nothing, so the outline closes along the borders. For a rectangle starting at 0 and 10 wide,
// maxX is 8 and column 9 is left out.
int AutoPolygon::squareValue(int x, int y, const Rect& rect, float threshold) const {
    // Only pixels of the rectangle less its last column and row count. The rectangle is a
    // script's: its ends are taken within an int.
    const int minX = clampedInt(rect.origin.x);
    const int minY = clampedInt(rect.origin.y);
    const int maxX = clampedInt(rect.origin.x + rect.size.width - 2);
    const int maxY = clampedInt(rect.origin.y + rect.size.height - 2);
    auto counts = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < static_cast<int>(_width) && py < static_cast<int>(_height) &&
               px >= minX && px <= maxX && py >= minY && py <= maxY && isSolid(px, py, threshold);
    };
    int value = 0;
    if (counts(x - 1, y - 1))
        value += 1;
    if (counts(x, y - 1))
        value += 2;
    if (counts(x - 1, y))
        value += 4;
    if (counts(x, y))
        value += 8;
    return value;
}

std::vector<Vec2> AutoPolygon::trace(const Rect& rect, float threshold) {
    if (_pixels == nullptr)
        return {};
    // The scan stays inside the image whatever rectangle the caller gives.
    const int startX = std::max(0, clampedInt(rect.origin.x));
    const int startY = std::max(0, clampedInt(rect.origin.y));
    const int endX = std::min(static_cast<int>(_width), clampedInt(rect.origin.x + rect.size.width));
    const int endY = std::min(static_cast<int>(_height), clampedInt(rect.origin.y + rect.size.height));
    int sx = -1, sy = -1;
    for (int y = startY; y < endY && sx < 0; ++y) {
        for (int x = startX; x < endX; ++x) {
            if (isSolid(x, y, threshold)) {
                sx = x;
                // Starts at the pixel's lower left corner. Rows are scanned from the top and from
                // the left, so the pixel is the first solid one met.
                sy = y + 1;
                break;
            }
        }
    }
    if (sx < 0) {
        log("AUTOPOLYGON: %s has no solid pixel in the rectangle", _imageFile.c_str());
        return {};
    }

    std::vector<Vec2> points;
    std::vector<long> saddles9, saddles6;
    // Tells a first visit to a saddle corner from the second: the first call stores the key and
    // returns false, the next removes it and returns true.
    auto seen = [](std::vector<long>& list, long key) {
        auto at = std::find(list.begin(), list.end(), key);
        if (at == list.end()) {
            list.push_back(key);
            return false;
        }
        list.erase(at);
        return true;
    };
    int x = sx, y = sy;
    int stepX = 0, stepY = 0, prevX = 0, prevY = 0;
    // Every corner is visited at most twice, so a longer walk has lost its way.
    const uint64_t limit = static_cast<uint64_t>(_width + 1) * (_height + 1) * 2;
    for (uint64_t steps = 0;; ++steps) {
        if (steps > limit) {
            log("AUTOPOLYGON: the outline of %s does not close; no mesh", _imageFile.c_str());
            return {};
        }
        // Unique where it is used: a saddle has counted pixels on both sides, so its x lies
        // between 1 and _width - 1 and cannot run into the next row's keys.
        const long key = static_cast<long>(x) + static_cast<long>(y) * static_cast<long>(_width);
        // Each step follows an edge with the solid pixel on its left and the empty one on its
        // right, which leads counter-clockwise round the shape. Value 2, only the upper right
        // pixel solid, steps right below that pixel; value 10 steps down along the left side of
        // the solid half.
        switch (squareValue(x, y, rect, threshold)) {
        case 1:
        case 5:
        case 13:
            stepX = 0;
            stepY = -1;
            break;
        case 8:
        case 10:
        case 11:
            stepX = 0;
            stepY = 1;
            break;
        case 4:
        case 12:
        case 14:
            stepX = -1;
            stepY = 0;
            break;
        case 2:
        case 3:
        case 7:
            stepX = 1;
            stepY = 0;
            break;
        // At 9 and 6 two solid pixels touch only at the corner, so the outline passes through
        // twice. The two visits must leave in opposite directions, or the walk would repeat the
        // same loop.
        case 9:
            stepX = 0;
            stepY = seen(saddles9, key) ? 1 : -1;
            break;
        case 6:
            stepX = seen(saddles6, key) ? -1 : 1;
            stepY = 0;
            break;
        // All four pixels are alike, so there is no edge to follow and the walk keeps its
        // direction. On the first step there is none yet, and the check below ends the trace.
        default:
            stepX = prevX;
            stepY = prevY;
            break;
        }
        if (stepX == 0 && stepY == 0) {
            log("AUTOPOLYGON: no outline starts at the first solid pixel of %s; no mesh", _imageFile.c_str());
            return {};
        }
        x += stepX;
        y += stepY;
        // Moves the corner into the rectangle and turns y upward. With origin y 10, height 20 and
        // scale 2, image row 10 becomes (20 - 10 + 10) / 2 = 10, the top edge, and row 30 becomes
        // 0.
        const Vec2 point((static_cast<float>(x) - rect.origin.x) / _contentScale,
                         (rect.size.height - static_cast<float>(y) + rect.origin.y) / _contentScale);
        // A step in the same direction moves the last point on, so a straight run leaves only its
        // end.
        if (stepX == prevX && stepY == prevY && !points.empty())
            points.back() = point;
        else
            points.push_back(point);
        prevX = stepX;
        prevY = stepY;
        if (x == sx && y == sy)
            return points;
    }
}

std::vector<Vec2> AutoPolygon::reduce(const std::vector<Vec2>& points, const Rect& rect, float epsilon) {
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot reduce points for %s that has less than 3 points in input, e: %f",
            _imageFile.c_str(), static_cast<double>(epsilon));
        return {};
    }
    // An outline this small is returned whole, since simplifying could leave too few points for a
    // polygon.
    if (points.size() < 9) {
        log("AUTOPOLYGON: cannot reduce points for %s e: %f", _imageFile.c_str(),
            static_cast<double>(epsilon));
        return points;
    }
    float low = 0.0f;
    // Limits the tolerance to half the shorter side in points: 100 x 40 pixels at scale 2 allow at
    // most 10. A negative side makes this limit negative, and the swap keeps the range in order.
    float high = std::min(rect.size.width, rect.size.height) / _contentScale / 2.0f;
    if (high < 0.0f)
        std::swap(low, high);
    const float ep = std::min(std::max(epsilon, low), high);
    std::vector<Vec2> result = simplify(points, ep);
    if (result.size() >= 2) {
        const Vec2& first = result.front();
        const Vec2& last = result.back();
        // simplify keeps both ends of the list, which are neighbours on the closed outline. If
        // they nearly meet, the last is dropped and the first takes over its height.
        if (last.y > first.y && first.distance(last) < ep * 0.5f) {
            result.front().y = last.y;
            result.pop_back();
        }
    }
    return result;
}

std::vector<Vec2> AutoPolygon::expand(const std::vector<Vec2>& points, const Rect& rect, float epsilon) {
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot expand points for %s with less than 3 points, e: %f", _imageFile.c_str(),
            static_cast<double>(epsilon));
        return {};
    }
    using namespace ClipperLib;
    Path subject;
    // Clipper works on integers, so points are stored in tenths: 12.34 becomes 123 and comes back
    // as 12.3. The margin is multiplied by 10 to match.
    for (const Vec2& p : points)
        subject.emplace_back(static_cast<cInt>(p.x * 10.0f), static_cast<cInt>(p.y * 10.0f));

    ClipperOffset offset(2.0, 0.25);
    offset.AddPath(subject, jtMiter, etClosedPolygon);
    PolyTree grown;
    offset.Execute(grown, static_cast<double>(epsilon) * 10.0);
    PolyNode* node = grown.GetFirst();
    if (node == nullptr) {
        log("AUTOPOLYGON: Clipper failed to expand the points");
        return points;
    }
    // Only the first outer contour is used; holes and further pieces are left out of the mesh.
    while (node != nullptr && node->IsHole())
        node = node->GetNext();
    if (node == nullptr)
        return {};

    // The rectangle in the same tenths of a point. Its corner is (0, 0) because trace measures
    // from there. Cutting to it keeps the grown outline from reaching into pixels beside the
    // rectangle.
    const cInt w = static_cast<cInt>(rect.size.width / _contentScale * 10.0f);
    const cInt h = static_cast<cInt>(rect.size.height / _contentScale * 10.0f);
    const Path clip = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    Clipper clipper;
    // Asks Clipper for contours that do not touch themselves, as the triangulation needs a simple
    // polygon.
    clipper.StrictlySimple(true);
    clipper.AddPath(node->Contour, ptSubject, true);
    clipper.AddPath(clip, ptClip, true);
    PolyTree clipped;
    clipper.Execute(ctIntersection, clipped, pftEvenOdd, pftEvenOdd);
    PolyNode* outer = clipped.GetFirst();
    while (outer != nullptr && outer->IsHole())
        outer = outer->GetNext();
    std::vector<Vec2> result;
    if (outer == nullptr)
        return result;
    for (const IntPoint& p : outer->Contour)
        result.emplace_back(static_cast<float>(p.X) / 10.0f, static_cast<float>(p.Y) / 10.0f);
    return result;
}

TrianglesCommand::Triangles AutoPolygon::triangulate(const std::vector<Vec2>& points) {
    TrianglesCommand::Triangles none;
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot triangulate %s with less than 3 points", _imageFile.c_str());
        return none;
    }
    GeosContext geos;
    // GEOS wants a closed ring, with the first point repeated at the end. Four points make five
    // coordinates, and index 4 wraps round to point 0.
    GEOSCoordSequence* ring = GEOSCoordSeq_create_r(geos.handle, static_cast<unsigned>(points.size() + 1), 2);
    for (size_t i = 0; i <= points.size(); ++i) {
        const Vec2& p = points[i % points.size()];
        GEOSCoordSeq_setXY_r(geos.handle, ring, static_cast<unsigned>(i), p.x, p.y);
    }
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(geos.handle, ring);
    GEOSGeometry* polygon = shell ? GEOSGeom_createPolygon_r(geos.handle, shell, nullptr, 0) : nullptr;
    GEOSGeometry* mesh = polygon ? GEOSConstrainedDelaunayTriangulation_r(geos.handle, polygon) : nullptr;
    // The ring took over the coordinates and the polygon took over the ring, so destroying the
    // polygon frees all three. The mesh is a geometry of its own and is destroyed after reading.
    if (polygon)
        GEOSGeom_destroy_r(geos.handle, polygon);
    if (mesh == nullptr) {
        log("AUTOPOLYGON: cannot triangulate %s: the outline is not a simple polygon", _imageFile.c_str());
        return none;
    }

    std::vector<V3F_C4B_T2F> verts;
    std::vector<unsigned short> indices;
    bool tooMany = false;
    const int count = GEOSGetNumGeometries_r(geos.handle, mesh);
    for (int t = 0; t < count && !tooMany; ++t) {
        const GEOSGeometry* triangle = GEOSGetGeometryN_r(geos.handle, mesh, t);
        const GEOSCoordSequence* corners =
            GEOSGeom_getCoordSeq_r(geos.handle, GEOSGetExteriorRing_r(geos.handle, triangle));
        double xs[3], ys[3];
        for (unsigned c = 0; c < 3; ++c)
            GEOSCoordSeq_getXY_r(geos.handle, corners, c, &xs[c], &ys[c]);
        // Counter-clockwise, so every triangle adds to the mesh's signed area.
        if ((xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0]) < 0.0) {
            std::swap(xs[1], xs[2]);
            std::swap(ys[1], ys[2]);
        }
        for (unsigned c = 0; c < 3; ++c) {
            const Vec3 position(static_cast<float>(xs[c]), static_cast<float>(ys[c]), 0.0f);
            // Triangles share corners, so a position already stored is reused by its index. Exact
            // comparison works because a shared corner has the same coordinates in each triangle.
            auto found = std::find_if(verts.begin(), verts.end(), [&](const V3F_C4B_T2F& v) {
                return v.vertices.x == position.x && v.vertices.y == position.y && v.vertices.z == position.z;
            });
            if (found == verts.end()) {
                // With 65536 vertices stored, indices 0 to 65535 are used up, and one more would
                // wrap to 0 in an unsigned short.
                if (verts.size() > 0xFFFF) {
                    tooMany = true;
                    break;
                }
                V3F_C4B_T2F vertex;
                vertex.vertices = position;
                vertex.colors = Color4B(255, 255, 255, 255);
                vertex.texCoords = Tex2F(0.0f, 0.0f);
                verts.push_back(vertex);
                // push_back may move the storage, so the iterator is taken again.
                found = verts.end() - 1;
            }
            indices.push_back(static_cast<unsigned short>(found - verts.begin()));
        }
    }
    GEOSGeom_destroy_r(geos.handle, mesh);
    if (tooMany) {
        log("AUTOPOLYGON: the mesh of %s needs more vertices than 16-bit indices reach", _imageFile.c_str());
        return none;
    }

    TrianglesCommand::Triangles result;
    result.vertCount = static_cast<int>(verts.size());
    result.indexCount = static_cast<int>(indices.size());
    // Plain arrays outlive the local vectors; generateTriangles passes them on to the PolygonInfo.
    result.verts = new V3F_C4B_T2F[verts.size()];
    std::copy(verts.begin(), verts.end(), result.verts);
    result.indices = new unsigned short[indices.size()];
    std::copy(indices.begin(), indices.end(), result.indices);
    return result;
}

// Undoes the shift and flip of trace, then divides by the image size. With scale 2, rectangle (20,
// 10, 40, 40) and an image of 100 x 100, vertex (5, 5) gets u = (10 + 20) / 100 = 0.3 and v = (50
// - 10) / 100 = 0.4.
void AutoPolygon::calculateUV(const Rect& rect, V3F_C4B_T2F* verts, int count) const {
    if (_width == 0 || _height == 0)
        return;
    for (int i = 0; i < count; ++i) {
        V3F_C4B_T2F& v = verts[i];
        v.texCoords.u = (v.vertices.x * _contentScale + rect.origin.x) / static_cast<float>(_width);
        v.texCoords.v =
            (rect.origin.y + rect.size.height - v.vertices.y * _contentScale) / static_cast<float>(_height);
    }
}

PolygonInfo AutoPolygon::generateTriangles(const Rect& rectInPoints, float epsilon, float threshold) {
    Rect rect = rectInPoints;
    // A default rectangle stands for the whole image, whose size is already in pixels and is not
    // scaled.
    if (rect.equals(Rect())) {
        rect = Rect(0.0f, 0.0f, static_cast<float>(_width), static_cast<float>(_height));
    } else {
        const float scale = contentScaleFactor();
        rect = Rect(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale,
                    rect.size.height * scale);
    }
    // The rectangle and the margin come from a script: the outline's points are scaled into
    // Clipper's 64-bit integers, so each stays within a size an image can have.
    constexpr float kFarthest = 1.0e7f;
    // Written as a test for being inside, so a NaN fails both comparisons and is refused too.
    const auto within = [](float value) { return value >= -kFarthest && value <= kFarthest; };
    if (!within(rect.origin.x) || !within(rect.origin.y) || !within(rect.size.width) ||
        !within(rect.size.height) || !within(epsilon)) {
        log("AUTOPOLYGON: %s: the rectangle or the margin is past %g pixels; no polygon", _imageFile.c_str(),
            static_cast<double>(kFarthest));
        return PolygonInfo();
    }
    const std::vector<Vec2> outline = trace(rect, threshold);
    // epsilon serves twice: as the tolerance by which reduce may cut corners, and as the margin by
    // which expand grows the outline to make up for that.
    const std::vector<Vec2> reduced = reduce(outline, rect, epsilon);
    const std::vector<Vec2> expanded = expand(reduced, rect, epsilon);
    TrianglesCommand::Triangles mesh = triangulate(expanded);
    calculateUV(rect, mesh.verts, mesh.vertCount);

    PolygonInfo info;
    info.triangles = mesh; // a default record owns what it is given
    info.setFilename(_imageFile);
    info.setRect(rect);
    return info;
}

PolygonInfo AutoPolygon::generatePolygon(const std::string& filename, const Rect& rect, float epsilon,
                                         float threshold) {
    AutoPolygon polygon(filename);
    return polygon.generateTriangles(rect, epsilon, threshold);
}

} // namespace gx
