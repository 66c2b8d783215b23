// One frame of 50 skinned characters of 60 bones: each clip action advances once on baked
// frames (a blend between two frames, and for part of the time a switch blend from the
// captured pose) and each character's matrix palette is rebuilt; against a plain loop doing
// the same palette work on flat arrays (blend two baked frames, multiply by the inverse bind
// poses, write three rows per bone). The ratio of the two is printed, and then, as a note, the
// headless frame time of 50 of the test figures (12 skinned limbs each) walking on baked
// frames under a shadow layer, each casting its shadow.
#include <GLES2/gl2.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "2d/Scene.h"
#include "3d/Animation3DData.h"
#include "3d/Bone3D.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/MeshSkin.h"
#include "3d/NodeData.h"
#include "3d/Skeleton3D.h"
#include "BenchFrames.h"
#include "BenchSurface.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "game/skin/ClipAnimate3D.h"
#include "game/skin/ModelSpriteCache.h"
#include "game/skin/ShadowCastingSprite.h"
#include "game/skin/SkinShadowLayer.h"
#include "io/FileUtils.h"
#include "game/skin/SkinAnimation3D.h"
#include "game/skin/SkinModelSprite.h"
#include "math/Quaternion.h"

namespace {

// Times the skinning work of kCharacters characters per iteration in two benchmarks, one through
// the engine's sprites, actions and skins and one on flat arrays. Both use the matrices of
// inverseBindPoses() and report characters as items, so their rates compare directly. In the
// engine's path a clip poses the bones of a skeleton by name, and the skin then turns those bones
// into a palette, so advancing has to come before reading the palette. main passes both names to
// the ratio runner, together with a callback that draws a complete scene for the extra note.
constexpr int kCharacters = 50;
constexpr int kBones = 60;
constexpr int kKeys = 30;
constexpr float kDt = 1.0f / 60.0f; // between two baked frames every other step
// At kDt per frame, 45 frames are 0.75 s and the 0.2 s blend covers about 12 of them.
constexpr int kSwitchEvery = 45;    // frames between clip switches, each blended over 0.2 s

std::string boneName(int i) {
    return "bone" + std::to_string(i);
}

// Makes a one-second clip with kKeys keys per bone. The phase shifts the values, so two clips with
// different phases hold different poses to blend between.
gx::Animation3DData clipData(float phase) {
    gx::Animation3DData data;
    data.totalTime = 1.0f;
    for (int b = 0; b < kBones; ++b)
        for (int k = 0; k < kKeys; ++k) {
            // Dividing by kKeys - 1 puts the first key at 0 and the last, 29 / 29, at totalTime.
            // Keys are added in rising time order.
            const float t = static_cast<float>(k) / (kKeys - 1);
            // For bone 2, key 3 and phase 7, f is 12: the translation is (12, -12, 6) and the
            // rotation angle 1.2.
            const float f = static_cast<float>(b + k) + phase;
            data.translationKeys[boneName(b)].push_back({t, gx::Vec3(f, -f, 0.5f * f)});
            data.rotationKeys[boneName(b)].push_back({t, gx::Quaternion(gx::Vec3(1, 2, 3), 0.1f * f)});
        }
    return data;
}

gx::RefPtr<SkinAnimation3D> makeClip(float phase) {
    auto clip = gx::RefPtr<SkinAnimation3D>::adopt(new SkinAnimation3D());
    clip->init(clipData(phase));
    return clip;
}

// Bone 10 gets a translation of (-10, 0.5, 0). Entry b belongs to the bone named boneName(b), the
// same order as the names given to the skin.
std::vector<gx::Mat4> inverseBindPoses() {
    std::vector<gx::Mat4> poses(kBones);
    for (int b = 0; b < kBones; ++b)
        gx::Mat4::createTranslation(-static_cast<float>(b), 0.5f, 0, &poses[static_cast<size_t>(b)]);
    return poses;
}

// Members are destroyed in reverse order, so the references to the skin and the action are dropped
// before the one to the sprite they were made from.
struct Character {
    gx::RefPtr<SkinModelSprite> sprite;
    gx::RefPtr<ClipAnimate3D> action;
    gx::RefPtr<gx::MeshSkin> skin;
};

void BM_SkinClipAdvanceAndPalette(benchmark::State& state) {
    gx::RefPtr<SkinAnimation3D> clips[2] = {makeClip(0), makeClip(7)};
    std::vector<std::string> names;
    for (int b = 0; b < kBones; ++b)
        names.push_back(boneName(b));
    const std::vector<gx::Mat4> poses = inverseBindPoses();
    std::vector<Character> characters;
    for (int c = 0; c < kCharacters; ++c) {
        gx::NodeDatas nodes;
        for (int b = 0; b < kBones; ++b) {
            // The bones are added side by side with no children, so the skeleton is flat. Their
            // ids must equal the key names made by clipData, or the clip would have no keys for
            // them.
            nodes.skeleton.push_back(std::make_unique<gx::NodeData>());
            nodes.skeleton.back()->id = boneName(b);
        }
        Character character;
        character.sprite.reset(SkinModelSprite::create());
        // The empty mesh and material lists leave just the skeleton. It has to be set up here,
        // before the skin is created from it.
        character.sprite->initFrom(nodes, gx::MeshDatas(), gx::MaterialDatas());
        character.skin.reset(gx::MeshSkin::create(character.sprite->getSkeleton(), names, poses));
        character.action.reset(ClipAnimate3D::create(character.sprite.get()));
        character.action->playAnimation(clips[0].get(), 0.2f);
        character.action->setQuality(gx::Animate3D::LOW);
        characters.push_back(std::move(character));
    }
    // Every frame of both clips baked before timing, as after the first loops of a game.
    for (auto& clip : clips)
        clip->bakeFrames("", characters[0].sprite->getSkeleton(), 1.0f);
    int frame = 0;
    int current = 0;
    for (auto _ : state) {
        // The counter is raised before the test, so the first switch falls on iteration 45 and the
        // next on 90. The switches are part of the measured time.
        if (++frame % kSwitchEvery == 0) {
            current = 1 - current;
            for (Character& character : characters) {
                character.action->playAnimation(clips[current].get(), 0.2f);
                character.action->setQuality(gx::Animate3D::LOW);
            }
        }
        for (Character& character : characters) {
            // The pose is advanced first, so the palette read next belongs to this frame.
            character.action->advance(kDt, 0);
            benchmark::DoNotOptimize(character.skin->getMatrixPalette());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_SkinClipAdvanceAndPalette);

// Two baked frames blended, times the inverse bind pose, three rows per bone written.
void BM_PlainPaletteLoop(benchmark::State& state) {
    // Thirty steps over one second, with a frame at both ends. Frame f of bone b lies at index f *
    // kBones + b.
    const int frames = 31;
    std::vector<gx::Mat4> baked(static_cast<size_t>(frames) * kBones);
    for (size_t i = 0; i < baked.size(); ++i)
        gx::Mat4::createTranslation(static_cast<float>(i), 1, 2, &baked[i]);
    const std::vector<gx::Mat4> poses = inverseBindPoses();
    std::vector<float> palettes(static_cast<size_t>(kCharacters) * kBones * 12);
    std::vector<float> elapsed(kCharacters, 0.0f);
    for (auto _ : state) {
        float* out = palettes.data();
        for (int c = 0; c < kCharacters; ++c) {
            // Time wraps below 1, so x stays below 30. After three steps elapsed is 0.05 and x is
            // 1.5: frames 1 and 2 are blended with a weight of one half.
            elapsed[c] += kDt;
            if (elapsed[c] >= 1.0f)
                elapsed[c] -= 1.0f;
            const float x = elapsed[c] * 30.0f;
            const int below = static_cast<int>(x);
            // Keeps the upper frame inside the array when the lower one is the last.
            const int above = below + 1 < frames ? below + 1 : below;
            const float w = x - static_cast<float>(below);
            const gx::Mat4* a = &baked[static_cast<size_t>(below) * kBones];
            const gx::Mat4* b = &baked[static_cast<size_t>(above) * kBones];
            for (int bone = 0; bone < kBones; ++bone, out += 12) {
                gx::Mat4 blended;
                for (int i = 0; i < 16; ++i)
                    blended.m[i] = (1 - w) * a[bone].m[i] + w * b[bone].m[i];
                // Blending two ones can round slightly off 1, so the corner is set exactly.
                blended.m[15] = 1;
                gx::Mat4 skinned;
                // The inverse bind pose is the right operand, so it is applied to a vertex before
                // the blended pose.
                gx::Mat4::multiply(blended, poses[static_cast<size_t>(bone)], &skinned);
                for (int row = 0; row < 3; ++row) {
                    // The matrix is stored by columns, so row 0 is gathered from elements 0, 4, 8
                    // and 12. The fourth row of these affine matrices is constant and is left out,
                    // giving 12 floats per bone.
                    out[row * 4 + 0] = skinned.m[row];
                    out[row * 4 + 1] = skinned.m[row + 4];
                    out[row * 4 + 2] = skinned.m[row + 8];
                    out[row * 4 + 3] = skinned.m[row + 12];
                }
            }
        }
        benchmark::DoNotOptimize(palettes.data());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_PlainPaletteLoop);

// Median frame time of 50 walking figures with shadows; negative when it cannot be drawn.
double shadowedFrameMilliseconds() {
    // Stays alive to the end of the function, because the drawing and the cleanup both need its GL
    // context.
    std::unique_ptr<host::Surface> surface = bench::openHeadlessSurface("bench_skin", 960, 640);
    if (!surface)
        return -1;
    const std::filesystem::path folder = bench::makeScratchFolder("bench_skin");
    if (folder.empty())
        return -1;
    const std::string command =
        "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --skin " + folder.string();
    // A nonzero result means the model files cannot be relied on, so the folder is removed and the
    // note is dropped.
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove_all(folder);
        return -1;
    }
    gx::FileUtils::getInstance()->setSearchPaths({folder.string() + "/"});
    bench::useHeadlessView(960, 640);
    gx::Director* director = gx::Director::getInstance();
    director->setProjection(gx::Director::Projection::_3D);
    gx::Scene* scene = gx::Scene::create();
    gx::SkinShadowLayer* layer = gx::SkinShadowLayer::create();
    scene->addChild(layer);
    std::vector<gx::RefPtr<ClipAnimate3D>> actions;
    for (int i = 0; i < kCharacters; ++i) {
        ShadowCastingSprite* figure = ShadowCastingSprite::create();
        figure->setModelPath("figure");
        figure->genMaterial(false);
        // Ten columns by five rows: figure 37 is in column 7 of row 3, at (640, 410), and the last
        // one at (800, 520) still fits the 960 x 640 view.
        figure->setPosition3D(gx::Vec3(80.0f + 80.0f * static_cast<float>(i % 10),
                                       80.0f + 110.0f * static_cast<float>(i / 10), 0));
        figure->setScale(30);
        figure->setCastShadow(true);
        layer->addChild(figure);
        gx::RefPtr<ClipAnimate3D> action(ClipAnimate3D::create(figure));
        // A blend time of 0 starts the walk without a switch blend.
        action->playAnimation(SkinAnimation3D::create("figure", "walk"), 0);
        action->setQuality(gx::Animate3D::LOW);
        actions.push_back(action);
    }
    director->runWithScene(scene);
    std::vector<double> times;
    for (int frame = 0; frame < 360; ++frame) {
        // The clock starts before the actions advance, so posing counts along with drawing. The
        // first 60 frames are warm-up, which leaves 300 for the median.
        const bench::Clock::time_point start = bench::Clock::now();
        // The posed bones tell the palettes to rebuild themselves.
        for (auto& action : actions)
            action->advance(kDt, 0);
        director->drawScene();
        glFinish();
        if (frame >= 60)
            times.push_back(bench::millisecondsSince(start));
    }
    // Taken down from the users to what they use: the actions, the scene with its figures, the
    // pooled objects, the cached models and finally the files.
    actions.clear();
    director->replaceScene(gx::Scene::create());
    director->drawScene();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    ModelSpriteCache::destroyInstance();
    std::filesystem::remove_all(folder);
    return bench::median(times);
}

} // namespace

int main(int argc, char** argv) {
    // The benchmark names are plain strings and must match the functions registered above.
    return bench::runWithRatios(argc, argv,
                                {{"BM_SkinClipAdvanceAndPalette", "BM_PlainPaletteLoop",
                                  "Clip advances and palettes / plain loop", "target at most 1.5x"}},
                                [] {
                                    const double frame = shadowedFrameMilliseconds();
                                    // A failed setup just leaves out the note; the callback
                                    // returns nothing that could report it.
                                    if (frame >= 0)
                                        std::printf(
                                            "Note: 50 walking figures (12 limbs) with shadows, headless "
                                            "960 x 640: %.2f ms a frame\n",
                                            frame);
                                });
}
