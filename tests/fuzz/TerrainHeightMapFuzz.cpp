// Height maps as they come from game content, through the GL-free terrain builder: the
// input chooses the size, chunk size, crack-fix mode and pixel stride, the rest are the
// pixels. Accepted maps then answer height queries, and every index set of every level
// must stay inside its chunk's vertices.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "3d/TerrainBuilder.h"
#include "math/Mat4.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8)
        return 0;
    const int width = (1 << (data[0] % 8)) + (data[1] & 1);
    const int height = (data[1] & 2) ? width : (1 << (data[5] % 8)) + (data[1] & 1);
    const int chunk = data[2] < 200 ? 1 << (data[2] % 8) : data[2] % 40;
    const int stride = 1 + data[4] % 4;
    std::vector<unsigned char> pixels(std::size_t(width * height * stride));
    const std::uint8_t* rest = data + 8;
    const std::size_t restSize = size - 8;
    for (std::size_t k = 0; k < pixels.size() && restSize > 0; ++k)
        pixels[k] = rest[k % restSize];

    gx::TerrainBuilder::Samples samples;
    samples.data = pixels.data();
    // Bit 7 of the mode byte: the map claims more bytes than the pixels it has.
    samples.length = (data[3] & 0x80) ? std::min(pixels.size(), restSize) : pixels.size();
    samples.width = width;
    samples.height = height;
    samples.stride = stride;
    gx::TerrainBuilder::Settings settings;
    settings.chunkWidth = settings.chunkHeight = float(chunk);
    settings.mode = data[3] & 1;
    settings.mapHeight = float(data[6]) / 16.0f;
    settings.mapScale = float(data[7] + 1) / 64.0f;
    gx::TerrainBuilder builder;
    if (!builder.build(samples, settings))
        return 0;

    const float halfX = settings.mapScale * float(width) * 0.6f;
    const float halfZ = settings.mapScale * float(height) * 0.6f;
    for (std::size_t k = 0; k + 1 < restSize && k < 64; k += 2) {
        const float x = (float(rest[k]) / 127.5f - 1.0f) * halfX;
        const float z = (float(rest[k + 1]) / 127.5f - 1.0f) * halfZ;
        gx::Vec3 normal;
        builder.heightAt(gx::Mat4::IDENTITY, 1.0f, x, z, &normal);
    }

    const int W = builder.getChunkWidth();
    const int H = builder.getChunkHeight();
    const std::size_t vertices = builder.getChunks()[0].vertices.size();
    for (int level = 0; level <= builder.getMaxLevel(); ++level) {
        if (settings.mode == gx::TerrainBuilder::SKIRT) {
            const std::vector<std::uint16_t> set =
                gx::TerrainBuilder::skirtIndices(W, H, level, builder.getSkirtOffsets());
            for (std::uint16_t index : set)
                check(index < vertices);
            continue;
        }
        for (int neighbours = 0; neighbours < 16; ++neighbours) {
            int levels[4];
            for (int side = 0; side < 4; ++side)
                levels[side] = (neighbours >> side) & 1 ? builder.getMaxLevel() : -1;
            for (std::uint16_t index : gx::TerrainBuilder::neighbourIndices(W, H, level, levels))
                check(index < vertices);
        }
        const gx::TerrainBuilder::Chunk& first = builder.getChunks()[0];
        check(gx::TerrainBuilder::smoothedVertices(first.vertices, W, H, level, 2.0f).size() == vertices);
    }
    return 0;
}
