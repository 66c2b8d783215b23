// Skin clips over the writer's clip files of the two-bone rig: loading and refusals, the
// cache with its keep flags and purges, lazy baking per model folder, the frame choice and
// blends (against the poses and picks the writer works out with numpy), and loadAsync.
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "3d/NodeData.h"
#include "3d/Skeleton3D.h"
#include "SkinModelFiles.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "game/skin/SkinAnimation3D.h"
#include "math/Mat4.h"
#include "scheduler/Scheduler.h"
#include "scheduler/ScheduledWork.h"
#include "scheduler/SchedulerFunctionQueue.h"

namespace {

std::unique_ptr<gx::NodeData> boneNode(const std::string& id, const gx::Mat4& transform) {
    auto node = std::make_unique<gx::NodeData>();
    node->id = id;
    node->transform = transform;
    return node;
}

gx::Mat4 moved(float x, float y, float z) {
    gx::Mat4 m;
    gx::Mat4::createTranslation(x, y, z, &m);
    return m;
}

// bone0 with its child bone1, as the writer's rig; or a flat rig of `bones` bones.
gx::RefPtr<gx::Skeleton3D> rig(int bones = 0) {
    std::vector<std::unique_ptr<gx::NodeData>> roots;
    if (bones == 0) {
        roots.push_back(boneNode("bone0", moved(0, 1, 0)));
        roots.back()->children.push_back(boneNode("bone1", moved(0, 1, 0)));
    } else {
        roots.push_back(boneNode("bone0", moved(0, 1, 0)));
        for (int i = 1; i < bones; ++i)
            roots.back()->children.push_back(boneNode("extra" + std::to_string(i), moved(0, 0, 0)));
    }
    return gx::RefPtr<gx::Skeleton3D>(gx::Skeleton3D::create(roots));
}

std::string readClipText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void drainPool() {
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace

class SkinAnimation3DTest : public SkinModelFilesTest {
protected:
    void TearDown() override {
        drainPool();
        SkinAnimation3D::removeAllUnusedAnimations();
        SkinModelFilesTest::TearDown();
    }
    std::string folderSlash() const { return folder.slashed(); }
};

TEST_F(SkinAnimation3DTest, FrameCountsAndRefusedDurations) {
    const struct {
        const char* file;
        int frameCount; // -1: refused
    } cases[] = {{"clip_1s.c3b", 30},     {"clip_101.c3b", 31},      {"clip_0s.c3b", 0},
                 {"clip_packed.c3b", 30}, {"clip_negative.c3b", -1}, {"clip_nan.c3b", -1},
                 {"clip_11min.c3b", -1},  {"skin_08.c3b", -1},       {"missing.c3b", -1}};
    gx::RefPtr<gx::Skeleton3D> skeleton = rig();
    for (const auto& c : cases) {
        SkinAnimation3D* clip = SkinAnimation3D::createFromFile(folder / c.file, false);
        if (c.frameCount < 0) {
            EXPECT_EQ(clip, nullptr) << c.file;
            EXPECT_EQ(SkinAnimation3D::getCachedAnimation(folder / c.file, ""), nullptr) << c.file;
            continue;
        }
        ASSERT_NE(clip, nullptr) << c.file;
        clip->bakeFrames("hero/", skeleton.get(), 1.0f);
        const SkinClipData* record = clip->getClipData("hero/");
        ASSERT_NE(record, nullptr) << c.file;
        EXPECT_EQ(record->frameCount, c.frameCount) << c.file;
        EXPECT_EQ(record->bakedFrame, c.frameCount) << c.file;
        EXPECT_EQ(record->boneCount, 2) << c.file;
        EXPECT_EQ(record->matrices.size(), static_cast<size_t>((c.frameCount + 1) * 2)) << c.file;
    }
}

TEST_F(SkinAnimation3DTest, BakingIsLazyAndPerModelFolder) {
    SkinAnimation3D* clip = SkinAnimation3D::createFromFile(folder / "clip_1s.c3b", false);
    ASSERT_NE(clip, nullptr);
    gx::RefPtr<gx::Skeleton3D> skeleton = rig();
    EXPECT_EQ(clip->getFrameMatrices("hero/", false, 0.0f), nullptr) << "no record yet";

    // From t = 0: frames 0 and 1.
    clip->bakeFrames("hero/", skeleton.get(), 0.0f);
    ASSERT_NE(clip->getClipData("hero/"), nullptr);
    EXPECT_EQ(clip->getClipData("hero/")->bakedFrame, 1);
    EXPECT_EQ(clip->getClipData("hero/")->matrices.size(), 4u);
    // A frame not baked yet gives nothing rather than memory past the record.
    EXPECT_EQ(clip->getFrameMatrices("hero/", false, 0.5f), nullptr);
    clip->bakeFrames("hero/", skeleton.get(), 0.5f);
    EXPECT_EQ(clip->getClipData("hero/")->bakedFrame, 16);
    // Times outside 0..1 stay inside the frames.
    clip->bakeFrames("hero/", skeleton.get(), -3.0f);
    EXPECT_EQ(clip->getClipData("hero/")->bakedFrame, 16);
    clip->bakeFrames("hero/", skeleton.get(), 7.0f);
    EXPECT_EQ(clip->getClipData("hero/")->bakedFrame, 30);
    EXPECT_NE(clip->getFrameMatrices("hero/", false, 7.0f), nullptr);
    EXPECT_NE(clip->getFrameMatrices("hero/", true, -1.0f), nullptr);

    // Another folder gets its own record; the first is untouched.
    clip->bakeFrames("villain/", skeleton.get(), 0.0f);
    EXPECT_EQ(clip->getClipData("villain/")->bakedFrame, 1);
    EXPECT_EQ(clip->getClipData("hero/")->bakedFrame, 30);

    // Duration 0: the one frame, baked at time 0.
    SkinAnimation3D* still = SkinAnimation3D::createFromFile(folder / "clip_0s.c3b", false);
    ASSERT_NE(still, nullptr);
    still->bakeFrames("hero/", skeleton.get(), 0.0f);
    EXPECT_EQ(still->getClipData("hero/")->bakedFrame, 0);
    EXPECT_EQ(still->getFrameMatrices("hero/", true, 0.5f), still->getClipData("hero/")->matrices.data());
}

TEST_F(SkinAnimation3DTest, FramePositionsGiveTheFramesAndBlendsWorkedOutByTheWriter) {
    rapidjson::Document cases;
    cases.Parse(readClipText(folder / "clip_frames.json").c_str());
    ASSERT_TRUE(cases.IsArray());
    SkinAnimation3D* clip = SkinAnimation3D::createFromFile(folder / "clip_1s.c3b", false);
    ASSERT_NE(clip, nullptr);
    gx::RefPtr<gx::Skeleton3D> skeleton = rig();
    clip->bakeFrames("hero/", skeleton.get(), 1.0f);
    const SkinClipData* record = clip->getClipData("hero/");
    ASSERT_NE(record, nullptr);
    for (const auto& c : cases.GetArray()) {
        const float x = static_cast<float>(c["x"].GetDouble());
        const bool interpolate = c["interpolate"].GetBool();
        const std::string what = std::to_string(x) + (interpolate ? " interpolated" : " nearest");
        const gx::Mat4* matrices = clip->getFrameMatrices("hero/", interpolate, x / 30.0f);
        ASSERT_NE(matrices, nullptr) << what;
        if (c["frames"].Size() == 1) {
            EXPECT_EQ(matrices, record->matrices.data() + c["frames"][0].GetInt() * 2)
                << what << ": a baked frame";
        }
        for (int bone = 0; bone < 2; ++bone)
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(matrices[bone].m[i], c["bones"][bone][i].GetDouble(), 2e-4)
                    << what << " bone " << bone << " [" << i << "]";
    }
    // Every blend hands out the one table, overwritten by the next blend.
    const gx::Mat4* first = clip->getFrameMatrices("hero/", true, 15.5f / 30.0f);
    const float firstX = first[1].m[13];
    const gx::Mat4* second = clip->getFrameMatrices("hero/", true, 5.5f / 30.0f);
    EXPECT_EQ(first, second);
    EXPECT_NE(second[1].m[13], firstX);
}

TEST_F(SkinAnimation3DTest, BlendMatricesLeavesTheLastRowAlone) {
    gx::Mat4 a;
    gx::Mat4 b;
    for (int i = 0; i < 16; ++i) {
        a.m[i] = static_cast<float>(i + 1);
        b.m[i] = static_cast<float>(2 * (i + 1));
    }
    gx::Mat4 out;
    out.m[3] = 7.0f;
    blendMatrices(out, a, b, 0.25f, 0.5f);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14})
        EXPECT_FLOAT_EQ(out.m[i], 1.25f * (i + 1)) << i;
    EXPECT_EQ(out.m[3], 7.0f);
    EXPECT_EQ(out.m[7], 0.0f);
    EXPECT_EQ(out.m[11], 0.0f);
    EXPECT_EQ(out.m[15], 1.0f);
}

TEST_F(SkinAnimation3DTest, ARigOf130BonesGetsNoFrames) {
    SkinAnimation3D* clip = SkinAnimation3D::createFromFile(folder / "clip_1s.c3b", false);
    ASSERT_NE(clip, nullptr);
    gx::RefPtr<gx::Skeleton3D> big = rig(SKIN_MAX_SKELETON);
    ASSERT_EQ(big->getBoneCount(), SKIN_MAX_SKELETON);
    clip->bakeFrames("giant/", big.get(), 0.5f);
    clip->bakeFrames("giant/", big.get(), 0.6f);
    EXPECT_EQ(clip->getClipData("giant/"), nullptr);
    EXPECT_EQ(clip->getFrameMatrices("giant/", true, 0.5f), nullptr);
    // One bone fewer is served.
    gx::RefPtr<gx::Skeleton3D> largest = rig(SKIN_MAX_SKELETON - 1);
    clip->bakeFrames("largest/", largest.get(), 0.0f);
    ASSERT_NE(clip->getClipData("largest/"), nullptr);
    EXPECT_EQ(clip->getClipData("largest/")->boneCount, SKIN_MAX_SKELETON - 1);
}

TEST_F(SkinAnimation3DTest, TheCacheKeepsHeldAndKeptClipsThroughThePurges) {
    const std::string file = folder / "clip_1s.c3b";
    SkinAnimation3D* kept = SkinAnimation3D::createFromFile(file, true);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->isKeepInCache());
    // Found in the cache: the same clip with its own flag.
    EXPECT_EQ(SkinAnimation3D::createFromFile(file, false), kept);
    EXPECT_TRUE(kept->isKeepInCache());

    SkinAnimation3D* plain = SkinAnimation3D::create(folderSlash(), "clip_101.c3b");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(SkinAnimation3D::create(folderSlash(), "clip_101.c3b"), plain);
    // Without the trailing "/" the folder is another key, though it names the same file.
    SkinAnimation3D* other = SkinAnimation3D::create(folder.path(), "clip_101.c3b");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, plain);
    SkinAnimation3D* held = SkinAnimation3D::create(folder.path(), "clip_0s.c3b");
    ASSERT_NE(held, nullptr);
    held->retain();

    // A second entry under a cached name keeps the cached clip.
    auto* intruder = new SkinAnimation3D();
    SkinAnimation3D::addAnimation(folderSlash(), "clip_101.c3b", intruder);
    EXPECT_EQ(SkinAnimation3D::getCachedAnimation(folderSlash(), "clip_101.c3b"), plain);
    EXPECT_EQ(intruder->getReferenceCount(), 1u);
    intruder->release();

    drainPool();
    SkinAnimation3D::removeAllUnusedAnimations();
    EXPECT_EQ(SkinAnimation3D::getCachedAnimation(file, ""), kept);
    EXPECT_EQ(SkinAnimation3D::getCachedAnimation(folderSlash(), "clip_101.c3b"), nullptr);
    EXPECT_EQ(SkinAnimation3D::getCachedAnimation(folder.path(), "clip_101.c3b"), nullptr);
    EXPECT_EQ(SkinAnimation3D::getCachedAnimation(folder.path(), "clip_0s.c3b"), held);
    // The outer entries stay, emptied.
    EXPECT_EQ(SkinAnimation3D::getAnimationCache().count(folderSlash()), 1u);
    held->release();
    SkinAnimation3D::removeUnusedAnimations(folder.path());
    EXPECT_EQ(SkinAnimation3D::getCachedAnimation(folder.path(), "clip_0s.c3b"), nullptr);
    // Kept clips stay for the process.
    SkinAnimation3D::getAnimationCache()[file].erase("");
    kept->release();
}

namespace {

// A main scheduler whose queue the test drains by hand; the one it stands in for (the
// Director's, when an earlier test made it) is the main scheduler again afterwards.
class MainScheduler {
public:
    MainScheduler() : _scheduler(new gx::Scheduler()), _previous(gx::Scheduler::getMain()) {
        gx::Scheduler::setMain(_scheduler);
    }
    ~MainScheduler() {
        gx::Scheduler::setMain(_previous);
        _scheduler->release();
    }
    void drain() { _scheduler->update(0.0f); }
    gx::ScheduledWork::Queue queue() { return gx::ScheduledWork::queueOf(_scheduler); }

private:
    gx::Scheduler* _scheduler;
    gx::Scheduler* _previous;
};

} // namespace

TEST_F(SkinAnimation3DTest, AClipLoadedAsynchronouslySurvivesThePurges) {
    MainScheduler main;
    std::thread worker([this, &main] {
        SkinAnimation3D::loadAsync(folderSlash(), "clip_1s.c3b", main.queue());
        SkinAnimation3D::loadAsync(folderSlash(), "missing.c3b", main.queue());
    });
    worker.join();
    EXPECT_EQ(SkinAnimation3D::getCachedAnimation(folderSlash(), "clip_1s.c3b"), nullptr)
        << "not before the main thread";
    main.drain();
    SkinAnimation3D* clip = SkinAnimation3D::getCachedAnimation(folderSlash(), "clip_1s.c3b");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(SkinAnimation3D::getCachedAnimation(folderSlash(), "missing.c3b"), nullptr);
    SkinAnimation3D::removeAllUnusedAnimations();
    EXPECT_EQ(SkinAnimation3D::getCachedAnimation(folderSlash(), "clip_1s.c3b"), clip);
    EXPECT_EQ(SkinAnimation3D::create(folderSlash(), "clip_1s.c3b"), clip);
    // Let it go at the end of the test.
    SkinAnimation3D::getAnimationCache()[folderSlash()].erase("clip_1s.c3b");
    clip->release();
    clip->release();
}

// A load whose entry is dropped unrun with the queue (the program's end, a soft restart, a
// script that empties it) still frees its clip: the leak check at the program's end sees it.
TEST_F(SkinAnimation3DTest, AClipDroppedWithTheQueueIsFreed) {
    MainScheduler main;
    std::thread worker(
        [this, &main] { SkinAnimation3D::loadAsync(folderSlash(), "clip_1s.c3b", main.queue()); });
    worker.join();
    main.queue().get()->clear();
    main.drain();
    EXPECT_EQ(SkinAnimation3D::getCachedAnimation(folderSlash(), "clip_1s.c3b"), nullptr);
}

// A worker's load racing the main thread's create of the same clip: the cache ends with one
// clip, the one create entered, and the worker's is freed.
TEST_F(SkinAnimation3DTest, LoadAsyncRacingCreateEntersOneClip) {
    MainScheduler main;
    const std::string folderKey = folderSlash();
    std::thread worker([folderKey, &main] {
        for (int i = 0; i < 4; ++i)
            SkinAnimation3D::loadAsync(folderKey, "clip_1s.c3b", main.queue());
    });
    SkinAnimation3D* created = nullptr;
    for (int i = 0; i < 4; ++i) {
        SkinAnimation3D* clip = SkinAnimation3D::create(folderKey, "clip_1s.c3b");
        ASSERT_NE(clip, nullptr);
        if (created == nullptr)
            created = clip;
        EXPECT_EQ(clip, created);
    }
    worker.join();
    main.drain();
    EXPECT_EQ(SkinAnimation3D::getAnimationCache()[folderKey].size(), 1u);
    EXPECT_EQ(SkinAnimation3D::getCachedAnimation(folderKey, "clip_1s.c3b"), created);
}
