// Terrain frames at 960 x 640, headless: a 1025 x 1025 height map in 32 x 32 chunks (1,024
// chunks) under a perspective camera that moves and turns every frame, drawn by the terrain
// (levels of detail, quad-tree culling, cached index sets) beside a plain node that draws
// the same chunks at full detail without culling, one draw per chunk, with the same program.
// Each side runs 10 warm-up frames and then 60 timed ones; a frame counts the Director's
// step and its completion (glFinish). Prints the median frame times and their ratio.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchFrames.h"
#include "BenchSurface.h"
#include "2d/Scene.h"
#include "3d/Camera.h"
#include "3d/Terrain.h"
#include "3d/TerrainBuilder.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"

namespace {

using bench::Clock;
using bench::median;
using bench::millisecondsSince;

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kSide = 1025;
constexpr int kWarmUp = 10;
constexpr int kFrames = 60;
constexpr float kDt = 1.0f / 60;

// Fills an RGBA image, four bytes a pixel, in which only red carries the height; green, blue and
// alpha keep the initial 255.
std::vector<unsigned char> hillPixels() {
    std::vector<unsigned char> rgba(std::size_t(kSide) * kSide * 4, 255);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // The two waves add at most 80 + 40 to the middle 127.5, so heights stay within 7.5
            // and 247.5 and the clamp below matters only if these factors grow. At x = 0, y = 0
            // both sines are 0, which stores 127.
            const double h =
                127.5 + 80.0 * std::sin(x * 0.012) * std::cos(y * 0.015) + 40.0 * std::sin((x + y) * 0.05);
            rgba[(std::size_t(y) * kSide + x) * 4] =
                static_cast<unsigned char>(std::max(0.0, std::min(255.0, h)));
        }
    }
    return rgba;
}

// The same chunks at level 0, every one drawn every frame: one vertex buffer each and one
// shared index set of the whole chunk.
class FullDetailChunks : public gx::Node {
public:
    // Needs a current GL context. The builder is read only during construction: glBufferData
    // copies each chunk's vertices, so the node keeps no reference to the builder afterwards.
    explicit FullDetailChunks(const gx::TerrainBuilder& builder) {
        for (const gx::TerrainBuilder::Chunk& chunk : builder.getChunks()) {
            GLuint vbo = 0;
            glGenBuffers(1, &vbo);
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(chunk.vertices.size() * sizeof(gx::TerrainVertexData)),
                         chunk.vertices.data(), GL_STATIC_DRAW);
            _buffers.push_back(vbo);
        }
        // Passes -1 for each of the four neighbours, along with level 0, so one index set serves
        // every chunk wherever it lies in the map.
        const int none[4] = {-1, -1, -1, -1};
        const std::vector<std::uint16_t> indices =
            gx::TerrainBuilder::neighbourIndices(builder.getChunkWidth(), builder.getChunkHeight(), 0, none);
        // The index vector is gone after the constructor, so its length is kept for the draw
        // calls.
        _count = GLsizei(indices.size());
        glGenBuffers(1, &_indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        // Leaves no buffer bound, so that later code passing client memory pointers does not have
        // them read as offsets into these buffers.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        _program = gx::GLProgramCache::getInstance()->getGLProgram("Shader3DTerrain");
        _command.set3D(true);
    }
    // The buffers can be deleted only while the GL context lives, so the last release has to come
    // before the surface is destroyed.
    ~FullDetailChunks() override {
        glDeleteBuffers(GLsizei(_buffers.size()), _buffers.data());
        glDeleteBuffers(1, &_indices);
    }

    // Only queues the work: the GL calls run when the renderer executes the command. The transform
    // is therefore captured by value, while the command is a member whose address is handed over,
    // so the node has to outlive that execution.
    void draw(gx::Renderer* renderer, const gx::Mat4& transform, std::uint32_t) override {
        _command.func = [this, transform]() { drawChunks(transform); };
        renderer->addCommand(&_command);
    }

private:
    // Sets program, state and uniforms once, then issues one draw per vertex buffer, which makes
    // 1,024 draws a frame for this map.
    void drawChunks(const gx::Mat4& transform) {
        _program->use();
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        gx::GL::enableVertexAttribs(gx::GL::VERTEX_ATTRIB_FLAG_POSITION |
                                    gx::GL::VERTEX_ATTRIB_FLAG_TEX_COORD | gx::GL::VERTEX_ATTRIB_FLAG_NORMAL);
        _program->setUniformsForBuiltins(transform);
        // These uniforms belong to the shared terrain program, so they are set here rather than
        // left at whatever the terrain's own drawing last stored.
        _program->setUniformLocationWith3f(_program->getUniformLocation("u_lightDir"), -1, -1, 0);
        _program->setUniformLocationWith1i(_program->getUniformLocation("u_has_alpha"), 0);
        _program->setUniformLocationWith1i(_program->getUniformLocation("u_has_light_map"), 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices);
        const GLsizei stride = sizeof(gx::TerrainVertexData);
        // glVertexAttribPointer records the buffer bound at the time of the call, so all three
        // pointers have to be set again after each bind.
        for (GLuint vbo : _buffers) {
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            glVertexAttribPointer(gx::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                                  nullptr);
            // Byte offsets into TerrainVertexData: three position floats take 12 bytes, and two
            // texture coordinates take 8 more, so the normal starts at 20. A change to that
            // struct's layout has to be repeated here.
            glVertexAttribPointer(gx::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(12));
            glVertexAttribPointer(gx::GLProgram::VERTEX_ATTRIB_NORMAL, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(20));
            // With an index buffer bound, the null pointer means offset 0 in it. The type has to
            // match the 16-bit indices uploaded in the constructor.
            glDrawElements(GL_TRIANGLES, _count, GL_UNSIGNED_SHORT, nullptr);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    std::vector<GLuint> _buffers;
    GLuint _indices = 0;
    GLsizei _count = 0;
    gx::GLProgram* _program = nullptr;
    gx::CustomCommand _command;
};

// Median frame time of the scene with `ground` while the camera flies a circle over it.
double runFrames(gx::Scene* scene, gx::Camera* camera, gx::Node* ground) {
    gx::Director* director = gx::Director::getInstance();
    scene->addChild(ground);
    // The same value as the camera flag set in main, which ties the ground to the perspective
    // camera.
    ground->setCameraMask(2);
    std::vector<double> times;
    for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
        // The angle depends on the frame number and not on elapsed time, so both sides see the
        // same views. The 70 frames reach 69 * 0.05 = 3.45 radians, a little over half the circle.
        const float angle = float(frame) * 0.05f;
        const gx::Vec3 eye(300.0f * std::cos(angle), 120.0f, 300.0f * std::sin(angle));
        camera->setPosition3D(eye);
        // Aims at a ground point 200 units ahead along the circle's tangent. At angle 0 the eye is
        // (300, 120, 0) and the target (300, 0, 200).
        camera->lookAt(gx::Vec3(eye.x - 200.0f * std::sin(angle), 0.0f, eye.z + 200.0f * std::cos(angle)));
        // The clock starts after the camera has been placed, so only the Director's step and its
        // completion are measured.
        const Clock::time_point start = Clock::now();
        director->mainLoop(kDt);
        glFinish();
        if (frame >= kWarmUp)
            times.push_back(millisecondsSince(start));
    }
    // Takes the ground out so that the next side is measured alone. The scene's reference goes
    // with it, so the caller has to hold its own to use the node afterwards.
    ground->removeFromParent();
    return median(times);
}

} // namespace

int main() {
    std::unique_ptr<host::Surface> surface = bench::openHeadlessSurface("bench_terrain", kWidth, kHeight);
    if (!surface)
        return 1;

    bench::useHeadlessView(kWidth, kHeight);
    gx::Director* director = gx::Director::getInstance();
    director->setProjection(gx::Director::Projection::_2D);
    gx::Scene* scene = gx::Scene::create();
    gx::Camera* camera = gx::Camera::createPerspective(60, float(kWidth) / kHeight, 1, 2000);
    camera->setCameraFlag(2);
    scene->addChild(camera);
    director->runWithScene(scene);
    director->mainLoop(kDt);

    const std::vector<unsigned char> pixels = hillPixels();
    // Written beside the working folder and removed once read.
    const std::string path = std::filesystem::absolute("bench_terrain_hills.png").string();
    gx::Image* image = new gx::Image();
    image->initWithRawData(pixels.data(), ssize_t(pixels.size()), kSide, kSide, 8);
    image->saveToFile(path, false);
    image->release();

    gx::Terrain::TerrainData data;
    // 1025 samples a side span 1024 cells, and 1024 / 32 gives 32 chunks a side, 1,024 in all.
    data._chunkSize = gx::Size(32, 32);
    data._heightMapSrc = path;
    data._mapHeight = 80.0f;
    data._mapScale = 1.0f;
    gx::Terrain* terrain = gx::Terrain::create(data, gx::Terrain::NEIGHBOUR_LOD);
    // Comes before the null check, so the scratch image is deleted whether or not the terrain was
    // created.
    std::remove(path.c_str());
    if (!terrain) {
        std::printf("bench_terrain: the height map was refused\n");
        return 1;
    }
    // Kept past the frames, which drain the autorelease pool: the plain side takes its chunks.
    terrain->retain();
    const double terrainMs = runFrames(scene, camera, terrain);
    // Built from the terrain's own chunks, so both sides draw the same geometry. The reference
    // from new belongs to main and is given up by the release below.
    auto* plain = new FullDetailChunks(terrain->getBuilder());
    const double plainMs = runFrames(scene, camera, plain);
    plain->release();
    terrain->release();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();

    std::printf("1025 x 1025 height map, 32 x 32 chunks (1,024), camera moving every frame, %d x %d\n",
                kWidth, kHeight);
    std::printf("%-40s %10s %10s %8s\n", "median (60 frames)", "terrain", "full", "ratio");
    std::printf("%-40s %10.3f %10.3f %8.2f\n", "frame ms: terrain / full detail", terrainMs, plainMs,
                terrainMs / plainMs);
    // The target is only printed: the exit code stays 0 whatever the ratio.
    std::printf("target: ratio <= 1\n");
    return 0;
}
