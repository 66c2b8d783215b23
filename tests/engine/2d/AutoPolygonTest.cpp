/*
 * Tests the tracing of an image's solid pixels into an outline, the reduction and triangulation of
 * that outline into a mesh, and the ownership rules of the mesh's arrays. Each image is generated
 * from an alpha function and written as a PNG into a temporary folder, because the tracer takes a
 * path. Expected areas and coordinates follow from the drawn shape and the margin. Log lines are
 * captured in a global list, so tests can also check the messages for outlines that cannot be
 * reduced or triangulated.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/AutoPolygon.h"
#include "2d/PolygonInfo.h"
#include "base/Log.h"
#include "host/surface/PngImage.h"
#include "support/TempFolder.h"

namespace {

// Global because the log sink is a plain function with no object to carry state; SetUp empties it
// before each test.
std::vector<std::string> g_lines;
// Stores a copy of the text, so the pointer need not stay valid after the call.
void keepLine(const char* line) {
    g_lines.emplace_back(line);
}

class AutoPolygonTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        gx::setLogConsoleSink(keepLine);
    }
    // Takes the sink out again so that later tests do not keep collecting lines here.
    void TearDown() override { gx::setLogConsoleSink(nullptr); }

    // A width x height RGBA image whose alpha at (x, y) (top row first) is alpha(x, y).
    std::string image(const std::string& name, int width, int height,
                      const std::function<int(int, int)>& alpha) {
        host::Pixels pixels;
        pixels.width = width;
        pixels.height = height;
        // Rows are the outer loop, so the pixels are appended row by row from the top.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.rgba.insert(pixels.rgba.end(), {200, 100, 50, static_cast<std::uint8_t>(alpha(x, y))});
        const std::string path = _folder / name;
        EXPECT_TRUE(host::PngImage::write(path, pixels));
        return path;
    }

    // Matches the beginning of a line only, so text that follows the given start does not matter.
    bool logged(const std::string& start) const {
        for (const std::string& line : g_lines)
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }

    testsupport::TempFolder _folder;
};

// Tells whether a point lies in any triangle of the mesh. The indices are taken three at a time,
// and the triangles must turn counter-clockwise, since a clockwise one would give negative sides
// for its inner points. Points on an edge count as inside, so no gap appears between neighbouring
// triangles.
bool inside(const gx::Vec2& p, const gx::PolygonInfo& info) {
    const auto& t = info.triangles;
    for (int i = 0; i + 2 < t.indexCount; i += 3) {
        const gx::Vec3& a = t.verts[t.indices[i]].vertices;
        const gx::Vec3& b = t.verts[t.indices[i + 1]].vertices;
        const gx::Vec3& c = t.verts[t.indices[i + 2]].vertices;
        // Cross product, positive when p lies to the left of the line from u to v. With u (0, 0),
        // v (2, 0) and p (1, 1) it is 2 * 1 - 0 * 1 = 2.
        auto side = [&](const gx::Vec3& u, const gx::Vec3& v) {
            return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
        };
        if (side(a, b) >= 0 && side(b, c) >= 0 && side(c, a) >= 0)
            return true;
    }
    return false;
}

TEST_F(AutoPolygonTest, ASolidRectangleTracesToItsCornersAndGrowsByEpsilon) {
    const std::string path =
        image("block.png", 8, 8, [](int x, int y) { return x >= 2 && x <= 5 && y >= 2 && y <= 5 ? 255 : 0; });
    gx::AutoPolygon polygon(path);
    const gx::Rect whole(0, 0, 8, 8);
    const std::vector<gx::Vec2> outline = polygon.trace(whole, 0.05f);
    // Solid pixels 2 to 5 have their outer edges at 2 and 6. The fifth point, (2, 5), lies on the
    // left side between its two corners, so it adds nothing to the shape.
    const std::vector<gx::Vec2> expected = {{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 5}};
    ASSERT_EQ(outline.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(outline[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(outline[i].y, expected[i].y) << i;
    }

    // The reduction hands back all five points and logs that it could not reduce them.
    EXPECT_EQ(polygon.reduce(outline, whole, 1.0f).size(), 5u);
    EXPECT_TRUE(logged("AUTOPOLYGON: cannot reduce points for " + path + " e: 1.0"));

    // One point of margin on every side: a 6 x 6 square.
    const gx::PolygonInfo info = gx::AutoPolygon::generatePolygon(path, gx::Rect(), 1.0f, 0.05f);
    EXPECT_NEAR(info.getArea(), 36.0f, 0.5f);
    EXPECT_TRUE(info.ownsArrays());
    EXPECT_EQ(info.getFilename(), path);
    // The empty rectangle passed in stands for the whole image.
    EXPECT_TRUE(info.getRect().equals(whole));
    for (int i = 0; i < info.triangles.vertCount; ++i) {
        const gx::V3F_C4B_T2F& v = info.triangles.verts[i];
        EXPECT_FLOAT_EQ(v.texCoords.u, v.vertices.x / 8.0f);
        // Vertices have y going up while v goes down from the top of the image: a vertex at y = 1
        // gets v = (8 - 1) / 8 = 0.875.
        EXPECT_FLOAT_EQ(v.texCoords.v, (8.0f - v.vertices.y) / 8.0f);
    }
}

TEST_F(AutoPolygonTest, AMeshCoversEverySolidPixelOfAnIrregularShape) {
    // A disc with a notch cut into it, away from the image border.
    auto alpha = [](int x, int y) {
        const int dx = x - 32, dy = y - 32;
        // A radius of 22 around 32 reaches from 10 to 54, so the 2-point margin stays clear of the
        // 64-pixel border.
        const bool disc = dx * dx + dy * dy <= 22 * 22;
        const bool notch = x > 34 && y > 28 && y < 36;
        return disc && !notch ? 255 : 0;
    };
    const std::string path = image("disc.png", 64, 64, alpha);
    const gx::PolygonInfo info = gx::AutoPolygon::generatePolygon(path, gx::Rect(), 2.0f, 0.05f);
    ASSERT_GT(info.getTrianglesCount(), 4u);
    int solid = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (alpha(x, y) == 0)
                continue;
            // Each solid pixel has an area of 1, so this count is also the smallest area a
            // covering mesh can have.
            ++solid;
            // Mesh coordinates grow upward from the image's bottom edge.
            EXPECT_TRUE(inside(gx::Vec2(x + 0.5f, 64.0f - y - 0.5f), info)) << x << "," << y;
        }
    }
    // Covered, but not much more than the shape and its 2-point margin.
    EXPECT_GE(info.getArea(), static_cast<float>(solid));
    EXPECT_LE(info.getArea(), solid * 1.45f);
    // A second bound against the image itself: the mesh must stay below 60 percent of the full 64
    // x 64 square.
    EXPECT_LT(info.getArea(), 64.0f * 64.0f * 0.6f);
    for (int i = 0; i < info.triangles.vertCount; ++i) {
        const gx::Tex2F& uv = info.triangles.verts[i].texCoords;
        EXPECT_TRUE(uv.u >= 0.0f && uv.u <= 1.0f && uv.v >= 0.0f && uv.v <= 1.0f) << uv.u << "," << uv.v;
    }
}

TEST_F(AutoPolygonTest, DegenerateImagesGiveEmptyOrWholeMeshesWithoutCrashing) {
    struct Case {
        const char* name;
        std::function<int(int, int)> alpha;
        float expectedArea;
    } cases[] = {
        {"empty", [](int, int) { return 0; }, 0.0f},
        // Pixels of the last column and row never count, so this one has no outline.
        {"corner", [](int x, int y) { return x == 7 && y == 7 ? 255 : 0; }, 0.0f},
        // One pixel: a unit square grown by the margin.
        {"one", [](int x, int y) { return x == 3 && y == 3 ? 255 : 0; }, 9.0f},
        // Everything solid: the margin reaches past the edges and is clipped to the image.
        {"full", [](int, int) { return 255; }, 64.0f},
    };
    for (const Case& c : cases) {
        // The margin of 1 is added on both sides: the single pixel becomes 1 + 1 + 1 = 3 points
        // wide and high, hence 9. The full image cannot grow and stays at 8 x 8 = 64.
        const gx::PolygonInfo info = gx::AutoPolygon::generatePolygon(
            image(std::string(c.name) + ".png", 8, 8, c.alpha), gx::Rect(), 1.0f, 0.05f);
        EXPECT_NEAR(info.getArea(), c.expectedArea, 0.5f) << c.name;
        // An empty mesh means no arrays at all, not arrays of length zero.
        if (c.expectedArea == 0.0f) {
            EXPECT_EQ(info.getVertCount(), 0u) << c.name;
            EXPECT_EQ(info.triangles.verts, nullptr) << c.name;
        }
    }
    // The captured lines are not cleared between cases, so the message may come from any of them.
    EXPECT_TRUE(logged("AUTOPOLYGON: cannot triangulate"));

    // A file that does not exist leads to an empty mesh too, not to a failure.
    const gx::PolygonInfo missing = gx::AutoPolygon::generatePolygon(_folder / "nothing-here.png");
    EXPECT_EQ(missing.getVertCount(), 0u);
}

TEST_F(AutoPolygonTest, ThresholdDecidesWhichAlphaIsSolid) {
    // A faint 3 x 3 block beside a full one; the faint block only counts at the low threshold.
    const std::string path = image("faint.png", 16, 8, [](int x, int y) {
        if (y < 2 || y > 4)
            return 0;
        if (x >= 2 && x <= 4)
            return 1;
        return x >= 9 && x <= 11 ? 255 : 0;
    });
    gx::AutoPolygon polygon(path);
    const gx::Rect whole(0, 0, 16, 8);
    // Alpha 1 is above 0.05, so the trace starts at the faint block at x = 2. At 254 that block
    // drops out and the trace starts at the full one at x = 9.
    const std::vector<gx::Vec2> low = polygon.trace(whole, 0.05f);
    const std::vector<gx::Vec2> high = polygon.trace(whole, 254.0f);
    ASSERT_FALSE(low.empty());
    ASSERT_FALSE(high.empty());
    EXPECT_FLOAT_EQ(low.front().x, 2.0f);
    EXPECT_FLOAT_EQ(high.front().x, 9.0f);
}

TEST(PolygonInfoTest, CopiesOwnTheirArraysAndAQuadHasItsSignedArea) {
    gx::V3F_C4B_T2F_Quad quad;
    quad.tl.vertices = gx::Vec3(0, 3, 0);
    quad.bl.vertices = gx::Vec3(0, 0, 0);
    quad.tr.vertices = gx::Vec3(2, 3, 0);
    quad.br.vertices = gx::Vec3(2, 0, 0);
    gx::PolygonInfo borrowed;
    // The mesh points into the quad instead of copying it, so the quad must outlive this object's
    // use of it.
    borrowed.setQuad(&quad);
    borrowed.setFilename("quad.png");
    EXPECT_FALSE(borrowed.ownsArrays());
    EXPECT_EQ(borrowed.triangles.verts, &quad.tl);
    EXPECT_EQ(borrowed.getVertCount(), 4u);
    EXPECT_EQ(borrowed.getTrianglesCount(), 2u);
    // tl, bl, tr turns counter-clockwise in y-up space: the quad counts positive.
    EXPECT_FLOAT_EQ(borrowed.getArea(), 6.0f);

    gx::PolygonInfo copy;
    // Assignment allocates arrays for the copy even though the source merely borrows its own, so
    // the copy no longer depends on the quad.
    copy = borrowed;
    EXPECT_TRUE(copy.ownsArrays());
    EXPECT_NE(copy.triangles.verts, &quad.tl);
    EXPECT_EQ(copy.getFilename(), "quad.png");
    EXPECT_FLOAT_EQ(copy.getArea(), 6.0f);
    quad.tl.vertices.y = 100.0f; // the copy keeps its own vertices
    EXPECT_FLOAT_EQ(copy.getArea(), 6.0f);

    const gx::V3F_C4B_T2F* before = copy.triangles.verts;
    // Self-assignment, by way of a reference, must leave the arrays in place: freeing the old ones
    // first would destroy the data to be copied.
    gx::PolygonInfo& self = copy;
    copy = self;
    EXPECT_EQ(copy.triangles.verts, before);
}

} // namespace
