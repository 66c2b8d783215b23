// Tile map frames at 960 x 640, headless: a 256 x 256 layer of 32-pixel tiles scrolled one
// tile per frame by the default camera, drawn by the fast map and by the classic map (as
// eight maps of 32 rows, since one sprite batch holds at most 16,384 quads), beside a plain loop that writes
// the same visible indices and uploads them. Each side runs 60 warm-up frames and then 300
// timed ones; a frame counts the Director's step and its completion (glFinish). Prints the
// median frame times and their ratio, and the fast layer's culling and index writing
// against the plain loop's.
#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchFrames.h"
#include "BenchSurface.h"
#include "2d/Scene.h"
#include "3d/Camera.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "tilemaps/FastTMXLayer.h"
#include "tilemaps/FastTMXTiledMap.h"
#include "tilemaps/TMXMapInfo.h"
#include "tilemaps/TMXTiledMap.h"
#include "tilemaps/TMXTilesetInfo.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kSide = 256;
constexpr int kTile = 32;
constexpr int kWarmUp = 60;
constexpr int kFrames = 300;
constexpr float kDt = 1.0f / 60;
// The folder of the test fixture's tileset image.
const char* const kTiles = VOSTEL_SOURCE_DIR "/tests/data/tilemaps";

using bench::Clock;
using bench::median;
using bench::millisecondsSince;

std::uint32_t cellAt(int x, int y) {
    return 1 + std::uint32_t((x + 3 * y) % 8);
}

// `layers` maps, each with the rows of one band of the layer (all of them for one).
std::string mapText(int layers, int band = 0) {
    std::ostringstream out;
    const int rows = kSide / layers;
    out << "<map width=\"" << kSide << "\" height=\"" << rows << "\" tilewidth=\"" << kTile
        << "\" tileheight=\"" << kTile << "\" orientation=\"orthogonal\">"
        << "<tileset firstgid=\"1\" name=\"bench\" tilewidth=\"32\" tileheight=\"32\" spacing=\"2\" "
           "margin=\"1\"><image source=\"tiles.png\" width=\"136\" height=\"68\"/></tileset>";
    out << "<layer name=\"ground\" width=\"" << kSide << "\" height=\"" << rows
        << "\"><data encoding=\"csv\">";
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < kSide; ++x)
            out << (x || y ? "," : "") << cellAt(x, band * rows + y);
    out << "</data></layer>";
    out << "</map>";
    return out.str();
}

struct FrameTimes {
    std::vector<double> whole;  // the step and its completion
    std::vector<double> submit; // the step alone: the main thread's work before the rasterizer's
};

// Frame times of the scene with `map` while the camera scrolls one tile a frame.
FrameTimes runFrames(gx::Scene* scene, gx::Node* map) {
    gx::Director* director = gx::Director::getInstance();
    scene->addChild(map);
    gx::Camera* camera = gx::Camera::getDefaultCamera();
    FrameTimes times;
    for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
        const int step = frame % 200;
        camera->setPosition(float(step * kTile), float(step * kTile / 2));
        const Clock::time_point start = Clock::now();
        director->mainLoop(kDt);
        const double submitted = millisecondsSince(start);
        glFinish();
        if (frame >= kWarmUp) {
            times.whole.push_back(millisecondsSince(start));
            times.submit.push_back(submitted);
        }
    }
    map->removeFromParent();
    camera->setPosition(0, 0);
    return times;
}

// Gives the bench the layer's culling and index writing.
class MeasuredLayer : public gx::experimental::TMXLayer {
public:
    void cull(const gx::Mat4& transform) { updateIndexBuffers(transform); }
    void build() {
        updateTotalQuads();
        updateVertexBuffers();
    }
};

// The layer's culling and index writing against a plain loop over the same visible cells
// that writes and uploads the same indices; median microseconds.
void runCulling(double* layerTime, double* plainTime, long long* quadsWritten) {
    gx::TMXMapInfo* info = gx::TMXMapInfo::createWithXML(mapText(1), kTiles);
    auto* layer = new MeasuredLayer();
    layer->initWithTilesetInfo(info->getTilesets().at(0), info->getLayers().at(0), info);
    layer->setupTiles();
    layer->build();
    gx::Camera* camera = gx::Camera::getDefaultCamera();

    std::vector<std::uint32_t> cells(std::size_t(kSide * kSide));
    std::vector<int> quadOf(cells.size());
    for (int i = 0; i < kSide * kSide; ++i) {
        cells[std::size_t(i)] = cellAt(i % kSide, i / kSide);
        quadOf[std::size_t(i)] = i;
    }
    std::vector<std::uint16_t> indices(cells.size() * 6);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(16384 * 6 * 2), nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    std::vector<double> layerTimes, plainTimes;
    long long written = 0;
    for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
        const int step = frame % 200;
        const float cx = float(step * kTile), cy = float(step * kTile / 2);
        camera->setPosition(cx, cy);
        Clock::time_point start = Clock::now();
        layer->cull(gx::Mat4::IDENTITY);
        const double layerTime = millisecondsSince(start) * 1000.0;

        // The plain loop: the rows and columns in view, top row 0, 16-bit indices per block.
        start = Clock::now();
        const int column0 = std::max(int(std::floor(cx / kTile)), 0);
        const int column1 = std::min(int(std::ceil((cx + kWidth) / kTile)), kSide);
        const int row0 = std::max(kSide - int(std::ceil((cy + kHeight) / kTile)), 0);
        const int row1 = std::min(kSide - int(std::floor(cy / kTile)), kSide);
        int count = 0;
        for (int y = row0; y < row1; ++y)
            for (int x = column0; x < column1; ++x) {
                const std::size_t index = std::size_t(y * kSide + x);
                if (cells[index] == 0)
                    continue;
                const auto n = static_cast<std::uint16_t>((quadOf[index] % 16384) * 4);
                std::uint16_t* out = &indices[std::size_t(count++) * 6];
                out[0] = n;
                out[1] = std::uint16_t(n + 1);
                out[2] = std::uint16_t(n + 2);
                out[3] = std::uint16_t(n + 3);
                out[4] = std::uint16_t(n + 2);
                out[5] = std::uint16_t(n + 1);
            }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(std::min(count, 16384) * 12), indices.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        const double plainTime = millisecondsSince(start) * 1000.0;
        if (frame >= kWarmUp) {
            layerTimes.push_back(layerTime);
            plainTimes.push_back(plainTime);
            written += count;
        }
    }
    glDeleteBuffers(1, &buffer);
    camera->setPosition(0, 0);
    layer->release();
    *layerTime = median(layerTimes);
    *plainTime = median(plainTimes);
    *quadsWritten = written / kFrames;
}

} // namespace

int main() {
    std::unique_ptr<host::Surface> surface = bench::openHeadlessSurface("bench_tmx", kWidth, kHeight);
    if (!surface)
        return 1;

    bench::useHeadlessView(kWidth, kHeight);
    gx::Director* director = gx::Director::getInstance();
    director->setProjection(gx::Director::Projection::_2D);
    gx::Scene* scene = gx::Scene::create();
    director->runWithScene(scene);
    director->mainLoop(kDt);

    // The frame of the scene without a map: clearing, the camera and completing the frame.
    const FrameTimes emptyTimes = runFrames(scene, gx::Node::create());
    const FrameTimes fastTimes =
        runFrames(scene, gx::experimental::TMXTiledMap::createWithXML(mapText(1), kTiles));
    // A sprite batch holds at most 16,384 quads and grows past that by half: the classic side
    // is eight maps of 32 rows.
    gx::Node* bands = gx::Node::create();
    for (int band = 0; band < 8; ++band) {
        gx::TMXTiledMap* map = gx::TMXTiledMap::createWithXML(mapText(8, band), kTiles);
        map->setPosition(0, float((7 - band) * (kSide / 8) * kTile));
        bands->addChild(map);
    }
    const FrameTimes classicTimes = runFrames(scene, bands);
    const double empty = median(emptyTimes.whole), fast = median(fastTimes.whole),
                 classic = median(classicTimes.whole);
    const double emptySubmit = median(emptyTimes.submit), fastSubmit = median(fastTimes.submit),
                 classicSubmit = median(classicTimes.submit);
    double layerCull = 0, plainCull = 0;
    long long quads = 0;
    // The layer culls through the running scene's default camera, as it does in a frame.
    runCulling(&layerCull, &plainCull, &quads);
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();

    std::printf("256 x 256 layer of 32-pixel tiles, one tile a frame, %d x %d\n", kWidth, kHeight);
    std::printf("%-34s %10s %10s %8s\n", "median (300 frames)", "fast", "other", "ratio");
    std::printf("%-34s %10.3f %10.3f %8.2f\n", "frame ms: fast / classic", fast, classic, fast / classic);
    std::printf("%-34s %10.3f %10.3f %8.2f\n", "  less an empty frame", fast - empty, classic - empty,
                (fast - empty) / (classic - empty));
    std::printf("%-34s %10.3f\n", "empty frame ms", empty);
    // With a software rasterizer both maps spend most of a frame filling the same pixels;
    // the main thread's share shows what the fast map saves.
    std::printf("%-34s %10.3f %10.3f %8.2f\n", "main-thread ms less an empty one", fastSubmit - emptySubmit,
                classicSubmit - emptySubmit, (fastSubmit - emptySubmit) / (classicSubmit - emptySubmit));
    std::printf("%-34s %10.1f %10.1f %8.2f\n", "cull+indices us: layer / plain", layerCull, plainCull,
                layerCull / plainCull);
    std::printf("quads in view per frame: %lld (targets: main-thread ratio <= 0.25, culling ratio <= 1.5)\n",
                quads);
    return 0;
}
