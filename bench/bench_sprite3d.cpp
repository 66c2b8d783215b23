// Model sprites at 960 x 640, headless: 200 sprites of one cached textured cube under a
// directional and an ambient light, visited and drawn by the Director every frame (light
// gathering, program checks, the box kept per move, each mesh's command and uniforms),
// beside one plain node whose draw fills and queues the same 200 mesh commands with the
// same uniforms, taken from arrays computed once. Both sides turn every model a little each
// frame; 60 warm-up frames, then 300 timed ones, each counting the drawing and its
// completion (glFinish). The sides take turns three times; prints each side's best median
// frame time and their ratio.
#include <GLES2/gl2.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "3d/AmbientLight.h"
#include "3d/DirectionLight.h"
#include "3d/Mesh.h"
#include "3d/Sprite3D.h"
#include "BenchFrames.h"
#include "BenchSurface.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "math/Vec4.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/MeshCommand.h"
#include "renderer/Renderer.h"

namespace {

// Measures whole frames for two scenes that should show the same 200 turning cubes, one built from
// sprites and one from a single PlainMeshes node. Both go through run(), which takes a per-frame
// callback to turn the models, and both take positions and angles from place() and turn(), so the
// difference lies in how the commands are produced. Scale and light values are written out
// separately on each side and must be changed together. main sets up the surface, the model file
// and the view before any scene is made, then alternates the two sides.
constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kSprites = 200;
constexpr int kWarmUp = 60;
constexpr int kTimed = 300;
constexpr int kRounds = 3;

using bench::Clock;
using bench::median;
using bench::millisecondsSince;

// Twenty columns by ten rows: the last model, 199, lands at (858, 555), inside the view.
gx::Vec3 place(int i) {
    return gx::Vec3(60.0f + 42.0f * static_cast<float>(i % 20), 60.0f + 55.0f * static_cast<float>(i / 20),
                    0.0f);
}

// Angles are in degrees: a fixed tilt and a spin of one degree per frame, offset by 7 per model.
// Model 10 at frame 300 gives 370, which wraps to 10.
gx::Vec3 turn(int i, int frame) {
    return gx::Vec3(25.0f, static_cast<float>((i * 7 + frame) % 360), 0.0f);
}

// PlainMeshes repeats these colours and this direction in its own fields. Both scenes get the
// lights, although the plain node sets its uniforms itself.
void addLights(gx::Scene* scene) {
    scene->addChild(gx::DirectionLight::create(gx::Vec3(-1, -2, -3), gx::Color3B(200, 200, 200)));
    scene->addChild(gx::AmbientLight::create(gx::Color3B(60, 60, 60)));
}

template <class Before> std::vector<double> run(gx::Scene* scene, Before before) {
    gx::Director* director = gx::Director::getInstance();
    director->runWithScene(scene);
    std::vector<double> times;
    for (int frame = 0; frame < kWarmUp + kTimed; ++frame) {
        const Clock::time_point start = Clock::now();
        // The callback runs inside the timed span, so the cost of turning the models counts for
        // both sides.
        before(frame);
        director->drawScene();
        glFinish();
        if (frame >= kWarmUp)
            times.push_back(millisecondsSince(start));
    }
    // An empty scene, one untimed frame and a cleared pool come between this run and the next, so
    // the models of one side are not carried into the other's timing.
    gx::Director::getInstance()->replaceScene(gx::Scene::create());
    gx::Director::getInstance()->drawScene();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    return times;
}

std::vector<double> runSprites(const std::string& model) {
    gx::Scene* scene = gx::Scene::create();
    addLights(scene);
    // Plain pointers, used by the callback while the scene holds the sprites as children. run()
    // makes its last callback before it replaces the scene.
    std::vector<gx::Sprite3D*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        gx::Sprite3D* sprite = gx::Sprite3D::create(model);
        sprite->setPosition3D(place(i));
        sprite->setScale(15);
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    return run(scene, [&](int frame) {
        for (int i = 0; i < kSprites; ++i)
            sprites[static_cast<size_t>(i)]->setRotation3D(turn(i, frame));
    });
}

// The same commands without the model node: transforms, colours and light uniforms the
// loop sets itself, from values computed once.
class PlainMeshes : public gx::Node {
public:
    static PlainMeshes* create(gx::Sprite3D* model) {
        auto* node = new PlainMeshes(model);
        node->autorelease();
        return node;
    }

    // Has to run before the draw of the same frame, as draw() reads the transforms stored here.
    // Each is translation * spin * tilt * scale, so the scale acts on the model first and the
    // translation last.
    void setFrame(int frame) {
        for (int i = 0; i < kSprites; ++i) {
            const gx::Vec3 angles = turn(i, frame);
            // Turns degrees into radians: the tilt of 25 becomes about 0.436.
            const float radians = 3.14159265f / 180.0f;
            gx::Mat4 tilt;
            gx::Mat4::createRotationX(angles.x * radians, &tilt);
            gx::Mat4 rotation;
            gx::Mat4::createRotation(gx::Vec3(0, 1, 0), angles.y * radians, &rotation);
            // The product is written over one of its operands, as in the scaling step below, so
            // multiply must allow the result to alias an input.
            gx::Mat4::multiply(rotation, tilt, &rotation);
            gx::Mat4 translation;
            gx::Mat4::createTranslation(place(i), &translation);
            gx::Mat4 scale;
            gx::Mat4::createScale(15, 15, 15, &scale);
            gx::Mat4::multiply(translation, rotation, &_transforms[static_cast<size_t>(i)]);
            gx::Mat4::multiply(_transforms[static_cast<size_t>(i)], scale,
                               &_transforms[static_cast<size_t>(i)]);
        }
    }

    void draw(gx::Renderer* renderer, const gx::Mat4& transform, std::uint32_t flags) override {
        for (int i = 0; i < kSprites; ++i) {
            gx::Mat4 modelView;
            // The incoming transform goes on the left, so the stored ones are relative to this
            // node.
            gx::Mat4::multiply(transform, _transforms[static_cast<size_t>(i)], &modelView);
            gx::Mesh* mesh = _meshes[static_cast<size_t>(i)].get();
            gx::GLProgramState* state = mesh->getGLProgramState();
            state->setUniformVec4("u_color", gx::Vec4(1, 1, 1, 1));
            // The array setters take addresses, which is why even the zeros and the one are
            // members: they stay valid after draw() returns and the queued commands are still to
            // be rendered.
            state->setUniformVec3v("u_DirLightSourceColor", 1, &_dirColor);
            state->setUniformVec3v("u_DirLightSourceDirection", 1, &_dirDirection);
            // The scene has no point or spot light, so their colours are zero and they add
            // nothing.
            state->setUniformVec3v("u_PointLightSourceColor", 1, &_zero);
            state->setUniformVec3v("u_PointLightSourcePosition", 1, &_zero);
            state->setUniformFloatv("u_PointLightSourceRangeInverse", 1, &_zeroFloat);
            state->setUniformVec3v("u_SpotLightSourceColor", 1, &_zero);
            state->setUniformVec3v("u_SpotLightSourcePosition", 1, &_zero);
            state->setUniformVec3v("u_SpotLightSourceDirection", 1, &_zero);
            state->setUniformFloatv("u_SpotLightSourceInnerAngleCos", 1, &_one);
            state->setUniformFloatv("u_SpotLightSourceOuterAngleCos", 1, &_zeroFloat);
            state->setUniformFloatv("u_SpotLightSourceRangeInverse", 1, &_zeroFloat);
            state->setUniformVec3("u_AmbientLightSourceColor", _ambient);
            // The renderer receives the address of this element after init() has filled it for the
            // frame. The vector gets its full size in the constructor and is not resized later, so
            // queued addresses stay valid.
            gx::MeshCommand& command = _commands[static_cast<size_t>(i)];
            command.init(_globalZOrder, mesh->getMaterial(), mesh->getVertexBuffer(), mesh->getIndexBuffer(),
                         mesh->getPrimitiveType(), mesh->getIndexFormat(), mesh->getIndexCount(), modelView,
                         flags | FLAGS_RENDER_AS_3D);
            command.setTransparent(false);
            command.set3D(true);
            renderer->addCommand(&command);
        }
    }

private:
    // The model serves as a template here and no pointer to it is kept. Its material must be
    // generated before the loop, which copies the texture and clones the program state from it.
    explicit PlainMeshes(gx::Sprite3D* model) : _transforms(kSprites), _commands(kSprites) {
        init();
        // Lit meshes of the model's kind, one per drawn model, as the sprites hold them.
        model->genMaterial(true);
        for (int i = 0; i < kSprites; ++i) {
            // The meshes use the model's own index data, so the geometry is shared while each has
            // its own program state.
            gx::Mesh* mesh = gx::Mesh::create("plain", model->getMesh()->getMeshIndexData(), nullptr);
            mesh->setTexture(model->getMesh()->getTexture(), 2, false);
            mesh->setGLProgramState(model->getMesh()->getGLProgramState()->clone());
            _meshes.emplace_back(mesh);
        }
        // Scales (-1, -2, -3) by its length of about 3.742, giving roughly (-0.267, -0.535,
        // -0.802).
        _dirDirection.normalize();
    }

    std::vector<gx::Mat4> _transforms;
    std::vector<gx::MeshCommand> _commands;
    std::vector<gx::RefPtr<gx::Mesh>> _meshes;
    gx::Vec3 _dirColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f};
    gx::Vec3 _dirDirection{-1, -2, -3};
    gx::Vec3 _ambient{60 / 255.0f, 60 / 255.0f, 60 / 255.0f};
    gx::Vec3 _zero;
    float _zeroFloat = 0.0f;
    float _one = 1.0f;
};

std::vector<double> runPlain(const std::string& model) {
    gx::Scene* scene = gx::Scene::create();
    addLights(scene);
    // The sprite is not added to the scene, so it is not drawn next to the plain meshes.
    PlainMeshes* plain = PlainMeshes::create(gx::Sprite3D::create(model));
    scene->addChild(plain);
    return run(scene, [&](int frame) { plain->setFrame(frame); });
}

} // namespace

int main() {
    std::unique_ptr<host::Surface> surface = bench::openHeadlessSurface("bench_sprite3d", kWidth, kHeight);
    if (!surface)
        return 1;
    const std::filesystem::path folder = bench::makeScratchFolder("bench_sprite3d");
    if (folder.empty())
        return 1;
    const std::string command =
        "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --sprites " + folder.string();
    if (std::system(command.c_str()) != 0) {
        std::printf("bench_sprite3d: the model writer failed\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    const std::string model = (folder / "cube.c3b").string();

    bench::useHeadlessView(kWidth, kHeight);
    gx::Director* director = gx::Director::getInstance();
    director->setProjection(gx::Director::Projection::_3D);

    // Larger than any real frame time in milliseconds, so the first median replaces it.
    double spriteFrame = 1e9;
    double plainFrame = 1e9;
    // Taking turns spreads slow changes in machine load over both sides, and keeping the lowest
    // median drops disturbed rounds.
    for (int round = 0; round < kRounds; ++round) {
        spriteFrame = std::min(spriteFrame, median(runSprites(model)));
        plainFrame = std::min(plainFrame, median(runPlain(model)));
    }
    // Removed after the last round, since each run creates its sprites from the file's path.
    std::filesystem::remove_all(folder);
    std::printf("%d sprites of one cached model, a directional and an ambient light\n", kSprites);
    // The 3 x 300 is fixed text and has to follow kRounds and kTimed by hand.
    std::printf("%-28s %10s %10s %8s\n", "best median ms (3 x 300)", "sprite3d", "plain", "ratio");
    std::printf("%-28s %10.2f %10.2f %8.2f\n", "frame (visit+draw+finish)", spriteFrame, plainFrame,
                spriteFrame / plainFrame);
    // The test uses the full ratio and not the two printed decimals, so 1.504 shows as 1.50 but is
    // not met. A missed target does not change the exit code.
    std::printf("target: ratio at most 1.50 -> %s\n", spriteFrame / plainFrame <= 1.5 ? "met" : "not met");
    return 0;
}
