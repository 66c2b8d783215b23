// Model reading: a 100,000-triangle binary model (meshes, materials, nodes) through the
// model reader, beside a plain reader in the same program that copies the same arrays out
// of the same bytes; the JSON form of the same model through the reader, for the record.
// Target: the model reader within 2x of the plain reader on the binary file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "3d/Bundle3D.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "io/FileUtils.h"

namespace {

// Written once by the model writer into a folder of its own, removed at exit.
const std::string& modelStem() {
    // The lambda runs on the first call only, and its result is kept, an empty one after a failure
    // included.
    static const std::string stem = [] {
        const char* temporary = std::getenv("TMPDIR");
        // mkdtemp replaces the X's in place and returns a pointer into this same string, so the
        // string has to be static for folder to stay valid until the exit handler runs.
        static std::string pattern =
            std::string(temporary && *temporary ? temporary : "/tmp") + "/bench-model-XXXXXX";
        static char* folder = mkdtemp(&pattern[0]);
        if (!folder)
            return std::string();
        const std::string path = std::string(folder) + "/grid";
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --big 100000 " + path;
        if (std::system(command.c_str()) != 0)
            return std::string();
        // folder is static, so the lambda needs no capture and can be passed as a plain function
        // pointer. The files go first because rmdir removes only an empty directory.
        std::atexit([] {
            std::remove((std::string(folder) + "/grid.c3b").c_str());
            std::remove((std::string(folder) + "/grid.c3t").c_str());
            rmdir(folder);
        });
        return path;
    }();
    return stem;
}

// Returns the number of indices over the mesh parts, or 0 when the file, its meshes or its
// materials cannot be loaded. The nodes are loaded for their cost; their result does not affect
// the count.
size_t readModel(const std::string& path) {
    gx::Bundle3D bundle;
    gx::MeshDatas meshes;
    gx::MaterialDatas materials;
    gx::NodeDatas nodes;
    if (!bundle.load(path) || !bundle.loadMeshDatas(meshes) || !bundle.loadMaterials(materials))
        return 0;
    bundle.loadNodes(nodes);
    size_t indices = 0;
    for (const auto& mesh : meshes.meshDatas)
        for (const auto& part : mesh->partIndices)
            indices += part.size();
    return indices;
}

// The plain reader: the known layout of the writer's file, copied field by field.
class PlainReader {
public:
    // Keeps bare pointers into the data, which must outlive the reader.
    explicit PlainReader(const gx::Data& data)
        : _bytes(data.getBytes()), _end(data.getBytes() + data.getSize()) {}

    std::uint32_t u32() {
        std::uint32_t value = 0;
        copy(&value, 4);
        return value;
    }
    // A string is stored as a 4-byte length followed by that many bytes.
    std::string text() {
        const std::uint32_t length = u32();
        std::string out(reinterpret_cast<const char*>(_bytes), length);
        _bytes += length;
        return out;
    }
    // Compares the size with the bytes left before moving, and ends the program if too few remain.
    // memcpy is used because strings of odd length leave the position unaligned for numbers.
    void copy(void* destination, size_t size) {
        if (size > static_cast<size_t>(_end - _bytes))
            std::abort();
        std::memcpy(destination, _bytes, size);
        _bytes += size;
    }
    // Offsets count from the start of the file, not from the current position.
    void seek(const unsigned char* start, std::uint32_t offset) { _bytes = start + offset; }

private:
    const unsigned char* _bytes;
    const unsigned char* _end;
};

size_t readPlain(const std::string& path) {
    const gx::Data data = gx::FileUtils::getInstance()->getDataFromFile(path);
    PlainReader in(data);
    // The reference table starts at byte 6: a count, then a name, a type and an offset per entry.
    in.seek(data.getBytes(), 6);
    const std::uint32_t references = in.u32();
    std::uint32_t meshOffset = 0;
    for (std::uint32_t r = 0; r < references; ++r) {
        in.text();
        const std::uint32_t type = in.u32();
        const std::uint32_t offset = in.u32();
        // The entry of type 34 leads to the meshes. The loop does not stop there, so the last such
        // entry would win.
        if (type == 34)
            meshOffset = offset;
    }
    in.seek(data.getBytes(), meshOffset);
    size_t indices = 0;
    const std::uint32_t meshes = in.u32();
    for (std::uint32_t m = 0; m < meshes; ++m) {
        const std::uint32_t attributes = in.u32();
        for (std::uint32_t a = 0; a < attributes; ++a) {
            // Read only to step over the attribute's number and two strings.
            in.u32();
            in.text();
            in.text();
        }
        // The stored count is in floats, hence the factor of 4 for the bytes copied.
        std::vector<float> vertices(in.u32());
        in.copy(vertices.data(), vertices.size() * 4);
        const std::uint32_t parts = in.u32();
        for (std::uint32_t p = 0; p < parts; ++p) {
            in.text();
            // Indices are 16-bit, two bytes each.
            std::vector<unsigned short> list(in.u32());
            in.copy(list.data(), list.size() * 2);
            // Six floats close each part. They are not used, but must be read to reach the next
            // part.
            float box[6];
            in.copy(box, sizeof box);
            indices += list.size();
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    return indices;
}

void BM_ModelReaderBinary(benchmark::State& state) {
    const std::string path = modelStem() + ".c3b";
    // 100,000 triangles of three indices make 300,000. The path is built before the loop, so
    // writing the model is not timed.
    for (auto _ : state)
        if (readModel(path) != 300000)
            state.SkipWithError("the model reader did not read 100,000 triangles");
}

void BM_PlainReaderBinary(benchmark::State& state) {
    const std::string path = modelStem() + ".c3b";
    for (auto _ : state)
        if (readPlain(path) != 300000)
            state.SkipWithError("the plain reader did not read 100,000 triangles");
}

// Runs the same readModel as the binary benchmark; only the file differs.
void BM_ModelReaderJson(benchmark::State& state) {
    const std::string path = modelStem() + ".c3t";
    for (auto _ : state)
        if (readModel(path) != 300000)
            state.SkipWithError("the model reader did not read 100,000 triangles");
}

} // namespace

BENCHMARK(BM_PlainReaderBinary)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ModelReaderBinary)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ModelReaderJson)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
