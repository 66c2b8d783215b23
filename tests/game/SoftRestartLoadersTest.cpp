// A soft restart while every loader works (textures, 3D sprites, skins with their clips, the
// model cache, A* maps), after a script destroyed the file layer under them: each worker
// reads through the layer it started with, the reset waits for the loaders before the
// layer goes, and what they hand back to the old game is freed unrun. The sanitizers (and
// the leak check at the program's end) see what goes wrong.
#include <filesystem>
#include <fstream>
#include <string>

#include "game/astar/AStarTestSupport.h"
#include "director/Director.h"
#include "game/astar/MapAStar.h"
#include "game/skin/SkinPreloader.h"
#include "renderer/TextureCache.h"
#include "scheduler/Scheduler.h"
#include "game/skin/SkinSceneTest.h"
#include "3d/Sprite3D.h"

namespace {

namespace fs = std::filesystem;

class SoftRestartLoadersTest : public SkinSceneTest {
protected:
    void SetUp() override {
        SkinSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --sprites " + folder.path();
        ASSERT_EQ(std::system(command.c_str()), 0);
        for (const char* name : {"a", "b", "c"}) {
            fs::create_directories(folder / (std::string("Model/") + name));
            fs::copy_file(folder / "figure/skin", folder / (std::string("Model/") + name + "/skin"));
        }
        using namespace astartest;
        std::ofstream(mapFile(), std::ios::binary) << packRoot({{"mapId", integer(1)},
                                                                {"totalWidth", integer(400)},
                                                                {"totalHeight", integer(300)},
                                                                {"gridWidth", integer(10)},
                                                                {"gridHeight", integer(10)},
                                                                {"gridDatas", cells({{1, 1, 3}})}});
    }
    void TearDown() override {
        SkinPreloader::getInstance()->reset();
        MapAStar::destroyInstance();
        SkinSceneTest::TearDown();
    }
    std::string mapFile() const { return folder / "map1.bin"; }

    // Runs frames of the Director of the moment.
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            gx::Director::getInstance()->mainLoop(0.02f);
    }
};

} // namespace

TEST_F(SoftRestartLoadersTest, EveryLoaderBusyWhileTheFileLayerGoesAndTheGameRestarts) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        gx::FileUtils::getInstance()->setSearchPaths({folder.slashed()});
        for (const char* name : {"checker.png", "arm.png"})
            director->getTextureCache()->addImageAsync(folder / name, nullptr);
        gx::Sprite3D::createAsync(
            folder / "cube.c3b", [](gx::Sprite3D*, void*) {}, nullptr);
        SkinPreloader::getInstance()->preload({"Model/a", "Model/b", "Model/c"}, nullptr);
        MapAStar::getInstance()->getAStarAsync(1, mapFile(), [](AStarGrid*) {});

        // A script's call, under the running loads.
        gx::FileUtils::destroyInstance();
        // What the game's soft restart does before the Director goes.
        SkinPreloader::getInstance()->reset();
        MapAStar::destroyInstance();
        gx::GLView* view = director->getOpenGLView();
        director->runPurification([] { gx::Director::getInstance()->setOpenGLView(nullptr); });
        director->mainLoop();
        director = gx::Director::getInstance();
        view->release(); // the old Director's, kept for the new one
        scene = nullptr; // went with the old Director
        frames(3);
    }
}
