/*
 * Builds an eight-sided gem as a triangle mesh, packs it into a binary C3B model and paints the
 * texture that goes with it. writeGem drives the work: gemMesh produces vertices and indices, the
 * section functions turn the mesh, material and node into byte strings through Writer, and
 * modelFile puts a header and offset table in front of them. The sections refer to one another by
 * name, so "facets", "gem" and "gem.png" must stay the same wherever they occur. The fields carry
 * no tags, which makes the order of the Writer calls part of the format.
 */
#include "GemModel.h"

#include "Canvas.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace demoassets {

namespace {

using Vec = std::array<float, 3>;

// gemTexture paints eight columns of 8 pixels to match this count, so the two have to change
// together.
constexpr int kSides = 8;
constexpr float kPi = 3.14159265f;

Vec minus(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec ring(float angle, float radius, float height) {
    return {radius * std::cos(angle), height, radius * std::sin(angle)};
}

struct Corner {
    Vec position;
    float u, v;
};

// Flat-shaded triangles: three vertices of their own each, wound counter-clockwise seen from
// outside (the gem is convex around its axis).
struct Mesh {
    // Accepts corners in either winding. The centroid, taken as a vector from the origin, stands
    // in for the outward direction, which works because the origin lies inside the gem. If the
    // normal points against it, two corners are swapped and the normal negated. The first table
    // triangle has a normal of about (0, 0.21, 0) and a centroid at height 0.55, so it stays as
    // passed.
    void triangle(Corner a, Corner b, Corner c) {
        Vec normal = cross(minus(b.position, a.position), minus(c.position, a.position));
        const Vec centre = {(a.position[0] + b.position[0] + c.position[0]) / 3.0f, 0.0f,
                            (a.position[2] + b.position[2] + c.position[2]) / 3.0f};
        const Vec outward = {centre[0], (a.position[1] + b.position[1] + c.position[1]) / 3.0f, centre[2]};
        if (dot(normal, outward) < 0.0f) {
            std::swap(b, c);
            normal = {-normal[0], -normal[1], -normal[2]};
        }
        // The corners must not lie on one line: the normal would have length zero and the
        // divisions below would fail.
        const float length = std::sqrt(dot(normal, normal));
        for (const Corner& k : {a, b, c}) {
            // Eight floats per vertex: position, normal, texture coordinate. meshSection declares
            // the same order and sizes, so change both together.
            vertices.insert(vertices.end(), {k.position[0], k.position[1], k.position[2], normal[0] / length,
                                             normal[1] / length, normal[2] / length, k.u, k.v});
            // Vertices are not shared, so the count of indices so far is also the number of the
            // vertex just added. 16 bits allow 65536 vertices; the gem uses 96.
            indices.push_back(static_cast<std::uint16_t>(indices.size()));
        }
    }
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
};

// Each side adds four triangles: one of the flat top, two between the top's rim and the girdle,
// and one down to the point. That makes 32 triangles and 768 vertex floats.
Mesh gemMesh() {
    Mesh mesh;
    const float step = 2.0f * kPi / kSides;
    const Corner top{{0.0f, 0.55f, 0.0f}, 0.5f, 0.05f};
    const Corner point{{0.0f, -1.0f, 0.0f}, 0.5f, 0.95f};
    for (int i = 0; i < kSides; ++i) {
        // Girdle corners sit half a step away from the table corners: for side 0 the table corners
        // are at 0 and 45 degrees, the girdle corners at 22.5 and -22.5.
        const float a0 = i * step, a1 = (i + 1) * step, half = a0 + step / 2.0f,
                    halfBefore = a0 - step / 2.0f;
        // Keeps the side's own u values a quarter column clear of the borders: side 0 spans
        // 0.03125 to 0.09375, or pixels 2 to 6 of a column 8 wide.
        const float u0 = (i + 0.25f) / kSides, u1 = (i + 0.75f) / kSides;
        const Corner table0{ring(a0, 0.55f, 0.55f), u0, 0.2f}, table1{ring(a1, 0.55f, 0.55f), u1, 0.2f};
        const Corner girdle{ring(half, 1.0f, 0.2f), (u0 + u1) / 2.0f, 0.45f};
        // The same place as the previous side's girdle corner, but with u in this side's column.
        const Corner girdleBefore{ring(halfBefore, 1.0f, 0.2f), u0, 0.45f};
        mesh.triangle(top, table1, table0);
        mesh.triangle(table0, table1, girdle);
        mesh.triangle(table0, girdle, girdleBefore);
        mesh.triangle(girdleBefore, girdle, point);
    }
    return mesh;
}

struct Writer {
    void u8(std::uint8_t v) { bytes.push_back(static_cast<char>(v)); }
    void u32(std::uint32_t v) {
        // Shifting writes the low byte first whatever the host's byte order: 0x12345678 becomes 78
        // 56 34 12.
        for (int i = 0; i < 4; ++i)
            u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void f32(float v) {
        std::uint32_t bits;
        // Copying the bytes gets at the float's bits without breaking the aliasing rules.
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void floats(const std::vector<float>& values) {
        for (float v : values)
            f32(v);
    }
    // A length and then the characters, with no terminator: "gem" takes 4 + 3 bytes.
    void text(const std::string& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        bytes += s;
    }
    std::string bytes;
};

std::string meshSection(const Mesh& mesh) {
    Writer w;
    w.u32(1);
    const std::pair<int, const char*> attributes[] = {
        {3, "VERTEX_ATTRIB_POSITION"}, {3, "VERTEX_ATTRIB_NORMAL"}, {2, "VERTEX_ATTRIB_TEX_COORD"}};
    // Must equal the number of entries in attributes.
    w.u32(3);
    for (const auto& [size, name] : attributes) {
        w.u32(static_cast<std::uint32_t>(size));
        w.text("GL_FLOAT");
        w.text(name);
    }
    // Counts floats, not vertices: 768 for 96 vertices.
    w.u32(static_cast<std::uint32_t>(mesh.vertices.size()));
    w.floats(mesh.vertices);
    w.u32(1);
    w.text("facets");
    w.u32(static_cast<std::uint32_t>(mesh.indices.size()));
    for (std::uint16_t index : mesh.indices) {
        w.u8(static_cast<std::uint8_t>(index & 255));
        w.u8(static_cast<std::uint8_t>(index >> 8));
    }
    // The mesh's bounding box, lowest corner first: radius 1 around the axis, from the point at -1
    // up to the table at 0.55. It is not computed, so it must follow changes in gemMesh.
    w.floats({-1.0f, -1.0f, -1.0f, 1.0f, 0.55f, 1.0f});
    return w.bytes;
}

std::string materialSection() {
    Writer w;
    w.u32(1);
    w.text("gem");
    w.floats(std::vector<float>(14, 0.0f));
    w.u32(1);
    w.text("gem_d");
    w.text("gem.png");
    w.floats({0.0f, 0.0f, 1.0f, 1.0f});
    w.text("DIFFUSE");
    w.text("CLAMP");
    w.text("CLAMP");
    return w.bytes;
}

std::string nodeSection() {
    Writer w;
    w.u32(1);
    w.text("gem");
    w.u8(0);
    // An identity matrix, which leaves the mesh where gemMesh put it.
    w.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    w.u32(1);
    w.text("facets");
    w.text("gem");
    w.u32(0);
    // One texture-coordinate mapping of two indices, which the reader skips.
    w.u32(1);
    w.u32(2);
    w.u32(0);
    w.u32(1);
    w.u32(0);
    return w.bytes;
}

// The header, the table of (id, type, offset) and the sections, version 0.7.
std::string
modelFile(const std::vector<std::pair<std::pair<std::string, std::uint32_t>, std::string>>& sections) {
    // Offsets count from the start of the file, so the size of the header and table must be known
    // first. The fixed part takes 10 bytes and the entries for "mesh", "materials" and "nodes" 16,
    // 21 and 17, which puts the first section at 64.
    std::size_t headSize = 4 + 2 + 4;
    for (const auto& section : sections)
        headSize += 4 + section.first.first.size() + 8;
    Writer w;
    // The explicit length keeps the zero byte, at which a plain literal would end.
    w.bytes = std::string("C3B\0", 4);
    w.u8(0);
    w.u8(7);
    w.u32(static_cast<std::uint32_t>(sections.size()));
    std::size_t offset = headSize;
    for (const auto& section : sections) {
        w.text(section.first.first);
        w.u32(section.first.second);
        w.u32(static_cast<std::uint32_t>(offset));
        offset += section.second.size();
    }
    for (const auto& section : sections)
        w.bytes += section.second;
    return w.bytes;
}

// Columns of facet colours from ice blue to violet, lighter towards the table.
Canvas gemTexture() {
    Canvas canvas(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int column = x / 8;
            // Falls from 1 in the top row to about 0.34 in the last.
            const float light = 1.0f - y / 96.0f;
            const float shade = (column % 2) ? 0.82f : 1.0f;
            const Rgba c{(0.35f + 0.05f * column) * light * shade, (0.75f - 0.04f * column) * light * shade,
                         1.0f * light * shade, 1.0f};
            canvas.blend(x, y, c, 1.0f);
        }
    return canvas;
}

} // namespace

bool writeGem(const std::string& dir) {
    const Mesh mesh = gemMesh();
    const std::string model = modelFile({{{"mesh", 34}, meshSection(mesh)},
                                         {{"materials", 16}, materialSection()},
                                         {{"nodes", 2}, nodeSection()}});
    // The texture is attempted only once the model is written, so a failure there leaves the model
    // file behind. The directory must already exist.
    return writeText(dir + "/gem.c3b", model) && writePng(dir + "/gem.png", gemTexture());
}

} // namespace demoassets
