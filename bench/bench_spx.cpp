// SPX frames at 960 x 640, headless: 1,000 SPX sprites playing an 8-frame action of 4 tiles
// each (100 ms a frame), run by the Director (the sprites' frame clock, their frame nodes'
// rebuilds, the visit and the drawing), beside 1,000 plain nodes of 4 sprites whose texture
// rectangles and positions a plain loop changes at the same frame times. Both sides run on
// the same main-loop clock, 16 ms a frame: 60 warm-up frames, then 300 timed ones; a frame
// counts the update, the drawing and its completion (glFinish). The sides take turns three
// times; prints each side's best median frame time and their ratio.
#include <GLES2/gl2.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchFrames.h"
#include "BenchSurface.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "game/spx/SPX_DataCache.h"
#include "game/spx/SPX_Sprite.h"
#include "platform/GLView.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kSprites = 1000;
constexpr int kFrames8 = 8;
constexpr int kTiles = 4;
constexpr int kDelay = 100; // ms a frame
constexpr int kStep = 16;   // ms a pass
constexpr int kWarmUp = 60;
constexpr int kTimed = 300;
constexpr int kRounds = 3;
constexpr float kDt = kStep / 1000.0f;

using bench::Clock;
using bench::median;
using bench::millisecondsSince;

// Big-endian SPX bytes.
struct Writer {
    std::string bytes;
    void i8(int v) { bytes.push_back(static_cast<char>(v)); }
    void i16(int v) {
        i8(v >> 8);
        i8(v);
    }
    void i32(std::int32_t v) {
        i16(v >> 16);
        i16(v);
    }
    void rect(int x1, int y1, int x2, int y2) {
        i16(x1);
        i16(y1);
        i16(x2);
        i16(y2);
    }
};

// Clip c of the 64 x 64 sheet: an 8 x 8 grid of 8 x 8 pixel cells.
int clipX(int c) {
    return (c % 8) * 8;
}
int clipY(int c) {
    return (c / 8) * 8;
}
// Where tile k of frame f sits: a 2 x 2 block that moves a little each frame.
int tileX(int f, int k) {
    return (k % 2) * 8 - 8 + (f % 2);
}
int tileY(int f, int k) {
    return (k / 2) * 8 - 16 - (f % 3);
}

// Version 12: one image, one clip tile of 32 clips, 8 frames of 4 elements, one action.
std::string spxFile() {
    Writer w;
    w.i32(0x53505833);
    w.i8(12);
    w.i16(1);
    w.i16(1);
    w.i16(0);
    w.i16(0);
    w.i8(9);
    w.bytes += "sheet.png";
    w.i16(1);
    w.i8(2);
    w.i16(1);
    w.i16(kFrames8 * kTiles);
    for (int c = 0; c < kFrames8 * kTiles; ++c)
        w.rect(clipX(c), clipY(c), clipX(c) + 8, clipY(c) + 8);
    w.i16(kFrames8);
    for (int f = 0; f < kFrames8; ++f) {
        w.i32(f);
        w.rect(-8, -16, 8, 0);
        w.i16(kTiles);
        for (int k = 0; k < kTiles; ++k) {
            w.i8(1);
            w.i32(0);
            w.i16(0);
            w.i16(f * kTiles + k);
            w.i8(0);
            w.i16(tileX(f, k));
            w.i16(tileY(f, k));
        }
        w.i16(0);
    }
    w.i16(1);
    w.i8(4);
    w.bytes += "walk";
    w.i8(1);
    w.rect(0, 0, 0, 0);
    w.i16(0);
    w.i16(kFrames8);
    for (int f = 0; f < kFrames8; ++f) {
        w.i16(f);
        w.i32(kDelay);
    }
    return w.bytes;
}

gx::Vec2 place(int i) {
    return gx::Vec2(12.0f + 24.0f * static_cast<float>(i % 40), 8.0f + 25.0f * static_cast<float>(i / 40));
}

// One timed run: `before` runs ahead of each pass at the pass's clock time.
template <class Before> std::vector<double> run(gx::Scene* scene, Before before) {
    gx::Director* director = gx::Director::getInstance();
    director->runWithScene(scene);
    std::vector<double> times;
    int now = 1000;
    for (int frame = 0; frame < kWarmUp + kTimed; ++frame, now += kStep) {
        const Clock::time_point start = Clock::now();
        gx::Director::setMainLoopTime(now);
        before(now);
        director->drawScene();
        glFinish();
        if (frame >= kWarmUp)
            times.push_back(millisecondsSince(start));
    }
    return times;
}

std::vector<double> runSpx(const std::string& file, int* changes) {
    gx::Scene* scene = gx::Scene::create();
    std::vector<SPX_Sprite*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        SPX_Sprite* sprite = SPX_DataCache::createSprite(file, false);
        sprite->setPosition(place(i));
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    int previous = 0;
    std::vector<double> times = run(scene, [&](int) {
        const int index = sprites.front()->getFrameIndex();
        *changes += index != previous ? 1 : 0;
        previous = index;
    });
    gx::Director::getInstance()->replaceScene(gx::Scene::create());
    gx::Director::getInstance()->drawScene();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    return times;
}

// The same pictures without the player: each node's 4 sprites take the frame's clips and
// places when 100 ms have passed since the node's last change.
std::vector<double> runPlain(const std::string& image, int* changes) {
    struct Animated {
        gx::Node* node;
        gx::Sprite* tiles[kTiles];
        int frame = 0;
        int since = 0;
    };
    gx::Scene* scene = gx::Scene::create();
    std::vector<Animated> nodes(kSprites);
    for (int i = 0; i < kSprites; ++i) {
        Animated& a = nodes[static_cast<size_t>(i)];
        a.node = gx::Node::create();
        a.node->setPosition(place(i));
        for (int k = 0; k < kTiles; ++k) {
            a.tiles[k] = gx::Sprite::create(image, gx::Rect(clipX(k), clipY(k), 8, 8));
            a.tiles[k]->setPosition(tileX(0, k) + 4.0f, -(tileY(0, k) + 4.0f));
            a.node->addChild(a.tiles[k]);
        }
        scene->addChild(a.node);
    }
    bool started = false;
    std::vector<double> times = run(scene, [&](int now) {
        for (Animated& a : nodes) {
            if (!started)
                a.since = now;
            if (now - a.since < kDelay)
                continue;
            a.since = now;
            a.frame = (a.frame + 1) % kFrames8;
            for (int k = 0; k < kTiles; ++k) {
                const int c = a.frame * kTiles + k;
                a.tiles[k]->setTextureRect(gx::Rect(clipX(c), clipY(c), 8, 8));
                a.tiles[k]->setPosition(tileX(a.frame, k) + 4.0f, -(tileY(a.frame, k) + 4.0f));
            }
        }
        if (!started)
            started = true;
        *changes += nodes.front().since == now ? 1 : 0;
    });
    gx::Director::getInstance()->replaceScene(gx::Scene::create());
    gx::Director::getInstance()->drawScene();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    return times;
}

} // namespace

int main() {
    std::unique_ptr<host::Surface> surface = bench::openHeadlessSurface("bench_spx", kWidth, kHeight);
    if (!surface)
        return 1;

    const std::filesystem::path folder = bench::makeScratchFolder("bench_spx");
    if (folder.empty())
        return 1;
    std::filesystem::copy_file(VOSTEL_SOURCE_DIR "/tests/data/sprites/sheet.png", folder / "sheet.png");
    std::ofstream(folder / "walk.spx", std::ios::binary) << spxFile();

    bench::useHeadlessView(kWidth, kHeight);
    gx::Director* director = gx::Director::getInstance();
    director->setProjection(gx::Director::Projection::_2D);

    // The sides take turns, so that a busy moment of the machine does not fall on one side
    // only; each side's best median counts.
    int spxChanges = 0;
    int plainChanges = 0;
    double spxFrame = 1e9;
    double plainFrame = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        spxChanges = 0;
        plainChanges = 0;
        spxFrame = std::min(spxFrame, median(runSpx((folder / "walk.spx").string(), &spxChanges)));
        plainFrame = std::min(plainFrame, median(runPlain((folder / "sheet.png").string(), &plainChanges)));
    }
    std::filesystem::remove_all(folder);

    std::printf("%d sprites of %d tiles, %d-frame action, %d ms a frame, %d ms a pass\n", kSprites, kTiles,
                kFrames8, kDelay, kStep);
    std::printf("frame changes of the first sprite or node: spx %d, plain %d\n", spxChanges, plainChanges);
    std::printf("%-28s %10s %10s %8s\n", "best median ms (3 x 300)", "spx", "plain", "ratio");
    std::printf("%-28s %10.2f %10.2f %8.2f\n", "frame (update+draw+finish)", spxFrame, plainFrame,
                spxFrame / plainFrame);
    std::printf("target: ratio at most 1.50 -> %s\n", spxFrame / plainFrame <= 1.5 ? "met" : "not met");
    return 0;
}
