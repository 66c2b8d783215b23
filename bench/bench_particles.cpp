// Particle frames at 960 x 640, headless: 100 particle systems of 1,000 living particles each,
// run by the Director (update, quad writing, drawing), beside a plain C++ loop that moves the
// same 100,000 particles by the same gravity rule, writes the same 96-byte quads and draws
// them with one call. Each side runs 60 warm-up frames and then 300 timed ones; a frame
// counts the update, the drawing and its completion (glFinish). Prints the median frame
// times, their ratio, and the same for the update alone (the engine's scheduler step
// against the plain loop's movement and quad writing).
#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchFrames.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "BenchSurface.h"
#include "particles/ParticleExamples.h"
#include "particles/ParticleSystemQuad.h"
#include "platform/GLView.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexTypes.h"
#include "scheduler/Scheduler.h"

namespace {

// Runs the engine's particles and then the plain loop on one headless surface, and compares their
// medians. Both sides take their counts, step, gravity and grid from the same values and return a
// Times. The engine goes first, so the plain loop sets the GL state it draws with again in each
// frame instead of relying on what was left bound.
constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kSystems = 100;
constexpr int kPerSystem = 1000;
constexpr int kWarmUp = 60;
constexpr int kFrames = 300;
constexpr float kDt = 1.0f / 60;
const gx::Vec2 kGravity(0.0f, -10.0f);

using bench::Clock;
using bench::median;
using bench::millisecondsSince;

// One entry per timed frame in each list, in milliseconds; warm-up frames are not stored.
struct Times {
    std::vector<double> frame;
    std::vector<double> update;
};

// The engine: particles that never die, so every system holds 1,000 after the warm-up.
Times runEngine() {
    bench::useHeadlessView(kWidth, kHeight);
    gx::Director* director = gx::Director::getInstance();
    director->setProjection(gx::Director::Projection::_2D);
    gx::Scene* scene = gx::Scene::create();
    director->runWithScene(scene);
    gx::Texture2D* spot = gx::getDefaultParticleTexture();
    std::srand(1);
    for (int i = 0; i < kSystems; ++i) {
        gx::ParticleSystemQuad* system = gx::ParticleSystemQuad::createWithTotalParticles(kPerSystem);
        system->setTexture(spot);
        system->setDuration(gx::ParticleSystem::DURATION_INFINITY);
        // The run simulates 360 frames of 1/60 s, about 6 seconds, far below this life, so no
        // particle dies of age.
        system->setLife(1.0e6f);
        // At 1/60 s a frame this rate allows about 16,667 new particles, well over the 1,000 a
        // system holds, so the systems fill up at once rather than during the timed frames.
        system->setEmissionRate(1.0e6f);
        system->setGravity(kGravity);
        system->setSpeed(20);
        system->setSpeedVar(10);
        system->setAngle(90);
        system->setAngleVar(180);
        system->setPosVar(gx::Vec2(30, 30));
        system->setStartSize(8);
        system->setEndSize(gx::ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        system->setStartColor(gx::Color4F(1, 0.6f, 0.2f, 1));
        system->setEndColor(gx::Color4F(1, 0.6f, 0.2f, 1));
        // A grid of ten by ten cells of 96 x 64, each system in the middle of its cell. System 37
        // is in column 7, row 3: x = 48 + 672 = 720, y = 32 + 192 = 224.
        system->setPosition(48.0f + 96.0f * static_cast<float>(i % 10),
                            32.0f + 64.0f * static_cast<float>(i / 10));
        scene->addChild(system);
    }
    Times times;
    for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
        const Clock::time_point start = Clock::now();
        director->mainLoop(kDt);
        // GL calls may return before the drawing is done; waiting here puts its completion inside
        // the frame time.
        glFinish();
        const double frameTime = millisecondsSince(start);
        // The update alone, on the same state, as a second step that draws nothing.
        const Clock::time_point updateStart = Clock::now();
        // A step of zero seconds adds no simulated time, and it runs after frameTime was taken, so
        // it does not count in the frame.
        director->getScheduler()->update(0.0f);
        const double updateTime = millisecondsSince(updateStart);
        if (frame >= kWarmUp) {
            times.frame.push_back(frameTime);
            times.update.push_back(updateTime);
        }
    }
    int living = 0;
    for (gx::Node* child : scene->getChildren()) {
        // Children of other types are passed over.
        if (auto* system = dynamic_cast<gx::ParticleSystem*>(child))
            living += system->getParticleCount();
    }
    std::printf("engine: %d systems, %d living particles\n", kSystems, living);
    // Ending the Director would end the program; the systems simply leave the scene.
    scene->removeAllChildren();
    // One more frame without the systems, then an emptied pool, so pending releases happen here
    // and not during the plain loop's timing.
    director->mainLoop(kDt);
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    return times;
}

// The three attributes get locations 0, 1 and 2 in runPlain. The position is supplied as three
// floats, and GL fills in w as 1.
const char* const kVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kFragmentShader = R"(
precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The plain loop: one array per property, the gravity rule, the same corners and colours,
// all 100,000 quads in one buffer and one draw call with 32-bit indices.
Times runPlain(unsigned drawFramebuffer, unsigned texture) {
    const int n = kSystems * kPerSystem;
    // radial, tangential and rotation stay zero, yet are kept as arrays so that the loop does the
    // full arithmetic of the rule instead of a shortened one.
    std::vector<float> posx(n), posy(n), dirX(n), dirY(n), radial(n), tangential(n), size(n), rotation(n),
        startX(n), startY(n);
    std::srand(2);
    for (int i = 0; i < n; ++i) {
        // Whole degrees from 0 to 359, turned into radians: the full circle, as the engine's 90
        // plus or minus 180.
        const float a = static_cast<float>(std::rand() % 360) * 0.017453292f;
        // Speeds from 10 to 29, close to the engine's 20 plus or minus 10.
        const float s = 10.0f + static_cast<float>(std::rand() % 20);
        // Offsets from -30 to 29 around the system's centre; the centre itself is added only when
        // the quads are written.
        posx[i] = static_cast<float>(std::rand() % 60 - 30);
        posy[i] = static_cast<float>(std::rand() % 60 - 30);
        dirX[i] = std::cos(a) * s;
        dirY[i] = std::sin(a) * s;
        radial[i] = 0.0f;
        tangential[i] = 0.0f;
        size[i] = 8.0f;
        rotation[i] = 0.0f;
        const int system = i / kPerSystem;
        startX[i] = 48.0f + 96.0f * static_cast<float>(system % 10);
        startY[i] = 32.0f + 64.0f * static_cast<float>(system / 10);
    }
    std::vector<gx::V3F_C4B_T2F_Quad> quads(static_cast<std::size_t>(n));
    // Texture corners never change, so they are written once, outside the timed frames. The bottom
    // corners have v = 1 and the top ones v = 0.
    for (gx::V3F_C4B_T2F_Quad& q : quads) {
        q.bl.texCoords = gx::Tex2F(0, 1);
        q.br.texCoords = gx::Tex2F(1, 1);
        q.tl.texCoords = gx::Tex2F(0, 0);
        q.tr.texCoords = gx::Tex2F(1, 0);
    }
    std::vector<GLuint> indices(static_cast<std::size_t>(n) * 6);
    for (int i = 0; i < n; ++i) {
        // Four vertices per quad, two triangles sharing the edge b + 1, b + 2. Quad 2 starts at
        // vertex 8 and gives 8, 9, 10 and 11, 10, 9. The last vertex is 399,999, beyond what
        // 16-bit indices reach.
        const GLuint b = static_cast<GLuint>(i) * 4;
        GLuint* out = &indices[static_cast<std::size_t>(i) * 6];
        out[0] = b;
        out[1] = b + 1;
        out[2] = b + 2;
        out[3] = b + 3;
        out[4] = b + 2;
        out[5] = b + 1;
    }

    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragmentShader));
    // Locations take effect at linking, so they must be bound before glLinkProgram.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_color");
    glBindAttribLocation(program, 2, "a_texCoord");
    glLinkProgram(program);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    // The indices are the same in each frame, so they are uploaded once; only the vertices are
    // sent again.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    // Column by column: x from 0 to 960 and y from 0 to 640 map to -1 to 1, so x = 480 lands on 0.
    const float mvp[16] = {2.0f / kWidth, 0, 0, 0, 0, 2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};

    Times times;
    const float dt = kDt;
    for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < n; ++i) {
            float rx = 0.0f;
            float ry = 0.0f;
            // (rx, ry) is the unit vector from the system's centre to the particle. It stays zero
            // at the centre, or too close to it, where the division would fail.
            if (posx[i] != 0.0f || posy[i] != 0.0f) {
                const float length = std::sqrt(posx[i] * posx[i] + posy[i] * posy[i]);
                if (length >= 2e-37f) {
                    rx = posx[i] / length;
                    ry = posy[i] / length;
                }
            }
            // Velocity is updated first and the position then moves by the new velocity. With zero
            // radial and tangential values only gravity acts: dirY drops by 10/60, about 0.17, per
            // frame.
            dirX[i] += (rx * radial[i] - ry * tangential[i] + kGravity.x) * dt;
            dirY[i] += (ry * radial[i] + rx * tangential[i] + kGravity.y) * dt;
            posx[i] += dirX[i] * dt;
            posy[i] += dirY[i] * dt;
        }
        // The engine's colour 1, 0.6, 0.2, 1 in bytes: 0.6 x 255 = 153 and 0.2 x 255 = 51.
        const gx::Color4B color(255, 153, 51, 255);
        for (int i = 0; i < n; ++i) {
            const float x = posx[i] + startX[i];
            const float y = posy[i] + startY[i];
            const float half = size[i] * 0.5f;
            // Degrees to radians, with the sign turned so that a positive rotation is clockwise.
            // At rotation 0, c is 1 and s is 0, and size 8 puts the corners at x ± 4 and y ± 4.
            const float a = -rotation[i] * 0.017453292f;
            const float c = std::cos(a);
            const float s = std::sin(a);
            gx::V3F_C4B_T2F_Quad& q = quads[static_cast<std::size_t>(i)];
            q.bl.vertices.x = -half * c + half * s + x;
            q.bl.vertices.y = -half * s - half * c + y;
            q.br.vertices.x = half * c + half * s + x;
            q.br.vertices.y = half * s - half * c + y;
            q.tr.vertices.x = half * c - half * s + x;
            q.tr.vertices.y = half * s + half * c + y;
            q.tl.vertices.x = -half * c - half * s + x;
            q.tl.vertices.y = -half * s + half * c + y;
            q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = color;
        }
        // Taken before the first GL call, so it covers the movement and the quads but no drawing.
        const double updateTime = millisecondsSince(start);

        glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "u_mvp"), 1, GL_FALSE, mvp);
        glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        // Sends 100,000 quads of 96 bytes, 9.6 million bytes, per frame. Specifying the whole
        // buffer anew lets the driver hand out fresh storage rather than wait for an earlier draw.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(gx::V3F_C4B_T2F_Quad)),
                     quads.data(), GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        // A vertex is 24 bytes: three floats at 0, four colour bytes at 12, two floats at 16. The
        // colour is normalized, so 255 reaches the shader as 1.0. A change to the vertex type must
        // be repeated in these numbers.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(0));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<const void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(16));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        // 600,000 indices in one call; the null pointer means offset 0 in the bound index buffer.
        glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_INT, nullptr);
        glFinish();
        const double frameTime = millisecondsSince(start);
        if (frame >= kWarmUp) {
            times.frame.push_back(frameTime);
            times.update.push_back(updateTime);
        }
    }
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
    return times;
}

} // namespace

int main() {
    std::unique_ptr<host::Surface> surface = bench::openHeadlessSurface("bench_particles", kWidth, kHeight);
    if (!surface)
        return 1;
    // Needs a current GL context, so the surface is opened first. Core OpenGL ES 2.0 draws with
    // 8-bit and 16-bit indices only, hence the check for the extension.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "GL_OES_element_index_uint")) {
        std::printf("bench_particles: the plain loop needs 32-bit indices (GL_OES_element_index_uint)\n");
        return 1;
    }
    const Times engine = runEngine();
    // The plain loop draws with the same spot texture.
    gx::Texture2D* spot = gx::getDefaultParticleTexture();
    const Times plain = runPlain(surface->drawFramebuffer(), spot ? spot->getName() : 0);

    // Medians keep a few slow frames from shifting the result.
    const double engineFrame = median(engine.frame);
    const double plainFrame = median(plain.frame);
    const double engineUpdate = median(engine.update);
    const double plainUpdate = median(plain.update);
    std::printf("%-28s %10s %10s %8s\n", "median ms (300 frames)", "engine", "plain", "ratio");
    std::printf("%-28s %10.2f %10.2f %8.2f\n", "frame (update+draw+finish)", engineFrame, plainFrame,
                engineFrame / plainFrame);
    std::printf("%-28s %10.2f %10.2f %8.2f\n", "update and quads only", engineUpdate, plainUpdate,
                engineUpdate / plainUpdate);
    // The target is only printed: a missed one still exits with 0, and 1 is returned just when the
    // surface or the extension is unavailable.
    std::printf("target: frame ratio at most 1.50 -> %s\n",
                engineFrame / plainFrame <= 1.5 ? "met" : "not met");
    return 0;
}
