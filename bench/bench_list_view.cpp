// A list view of 10,000 image-view items (one 64 x 32 image) scrolled by the same amount every
// frame, beside 10,000 plain sprites of that image in one node moved the same way; both
// headless at 960 x 640 on the Director's drawing, 60 warm-up frames, then 300 timed ones; a
// frame counts the move, the visit, the drawing and its completion (glFinish). The sides take
// turns three times; prints each side's best median frame time and their ratio (target: the
// list at most 1.5 times the sprites), and without a target the frame after inserting one
// item at the top of the list, when the item margins and the inner size are worked out anew,
// and the same image views in one plain node moved the same way, which tells the list's own
// share from the widgets'.
#include <GLES2/gl2.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchFrames.h"
#include "BenchSurface.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "renderer/Image.h"
#include "ui/ImageView.h"
#include "ui/ListView.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kItems = 10000;
constexpr int kImageWidth = 64;
constexpr int kImageHeight = 32;
constexpr float kScrollStep = 3.0f; // points a frame
constexpr int kWarmUp = 60;
constexpr int kTimed = 300;
constexpr int kRounds = 3;

using bench::Clock;
using bench::median;
using bench::millisecondsSince;

// One timed run: `move` runs ahead of each frame's drawing.
template <class Move> std::vector<double> run(gx::Scene* scene, Move move) {
    gx::Director* director = gx::Director::getInstance();
    director->runWithScene(scene);
    std::vector<double> times;
    for (int frame = 0; frame < kWarmUp + kTimed; ++frame) {
        const Clock::time_point start = Clock::now();
        move();
        director->drawScene();
        glFinish();
        if (frame >= kWarmUp)
            times.push_back(millisecondsSince(start));
    }
    return times;
}

void leave() {
    gx::Director::getInstance()->replaceScene(gx::Scene::create());
    gx::Director::getInstance()->drawScene();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

// The list's median frame, and the frame after one insert at the top in `insertFrame`.
std::vector<double> runList(const std::string& image, double* insertFrame) {
    gx::Scene* scene = gx::Scene::create();
    gx::ui::ListView* list = gx::ui::ListView::create();
    list->setContentSize(gx::Size(kWidth, kHeight));
    list->setScrollBarEnabled(false);
    list->setGravity(gx::ui::ListView::ListGravity::CENTER_HORIZONTAL);
    for (int i = 0; i < kItems; ++i)
        list->pushBackCustomItem(gx::ui::ImageView::create(image));
    scene->addChild(list);
    list->jumpToTop();
    std::vector<double> times = run(scene, [list] {
        list->setInnerContainerPosition(list->getInnerContainerPosition() + gx::Vec2(0, kScrollStep));
    });

    const Clock::time_point start = Clock::now();
    list->insertCustomItem(gx::ui::ImageView::create(image), 0);
    list->setInnerContainerPosition(list->getInnerContainerPosition() + gx::Vec2(0, kScrollStep));
    gx::Director::getInstance()->drawScene();
    glFinish();
    *insertFrame = millisecondsSince(start);
    leave();
    return times;
}

// The same pictures in one node: the sprites stacked as the list stacks its items.
std::vector<double> runPlain(const std::string& image) {
    gx::Scene* scene = gx::Scene::create();
    gx::Node* column = gx::Node::create();
    const float height = static_cast<float>(kImageHeight * kItems);
    for (int i = 0; i < kItems; ++i) {
        gx::Sprite* sprite = gx::Sprite::create(image);
        sprite->setPosition(kWidth / 2.0f, height - kImageHeight * (static_cast<float>(i) + 0.5f));
        column->addChild(sprite);
    }
    column->setPosition(0, kHeight - height);
    scene->addChild(column);
    std::vector<double> times =
        run(scene, [column] { column->setPosition(column->getPosition() + gx::Vec2(0, kScrollStep)); });
    leave();
    return times;
}

// The list's items without the list: image views stacked in one node.
std::vector<double> runImageViews(const std::string& image) {
    gx::Scene* scene = gx::Scene::create();
    gx::Node* column = gx::Node::create();
    const float height = static_cast<float>(kImageHeight * kItems);
    for (int i = 0; i < kItems; ++i) {
        gx::ui::ImageView* item = gx::ui::ImageView::create(image);
        item->setPosition(gx::Vec2(kWidth / 2.0f, height - kImageHeight * (static_cast<float>(i) + 0.5f)));
        column->addChild(item);
    }
    column->setPosition(0, kHeight - height);
    scene->addChild(column);
    std::vector<double> times =
        run(scene, [column] { column->setPosition(column->getPosition() + gx::Vec2(0, kScrollStep)); });
    leave();
    return times;
}

} // namespace

int main() {
    std::unique_ptr<host::Surface> surface = bench::openHeadlessSurface("bench_list_view", kWidth, kHeight);
    if (!surface)
        return 1;

    const std::filesystem::path folder = bench::makeScratchFolder("bench_list_view");
    if (folder.empty())
        return 1;
    const std::string image = (folder / "item.png").string();
    {
        // A frame of a lighter border round a darker field, so every item shows its bounds.
        std::vector<unsigned char> pixels(kImageWidth * kImageHeight * 4);
        for (int y = 0; y < kImageHeight; ++y) {
            for (int x = 0; x < kImageWidth; ++x) {
                const bool border = x < 2 || y < 2 || x >= kImageWidth - 2 || y >= kImageHeight - 2;
                unsigned char* p = &pixels[static_cast<size_t>((y * kImageWidth + x) * 4)];
                p[0] = border ? 230 : 60;
                p[1] = border ? 200 : 90;
                p[2] = border ? 120 : 150;
                p[3] = 255;
            }
        }
        gx::Image png;
        if (!png.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kImageWidth,
                                 kImageHeight, 8) ||
            !png.saveToFile(image, false)) {
            std::printf("bench_list_view: cannot write the item image\n");
            std::filesystem::remove_all(folder);
            return 1;
        }
    }

    bench::useHeadlessView(kWidth, kHeight);
    gx::Director* director = gx::Director::getInstance();
    director->setProjection(gx::Director::Projection::_2D);

    // The sides take turns, so that a busy moment of the machine does not fall on one side
    // only; each side's best median counts.
    double listFrame = 1e9;
    double plainFrame = 1e9;
    double insertFrame = 1e9;
    double imageViewFrame = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        double inserted = 0;
        listFrame = std::min(listFrame, median(runList(image, &inserted)));
        insertFrame = std::min(insertFrame, inserted);
        plainFrame = std::min(plainFrame, median(runPlain(image)));
        imageViewFrame = std::min(imageViewFrame, median(runImageViews(image)));
    }
    std::filesystem::remove_all(folder);

    std::printf("%d items of %d x %d, scrolled %g points a frame at %d x %d\n", kItems, kImageWidth,
                kImageHeight, kScrollStep, kWidth, kHeight);
    std::printf("%-28s %10s %10s %8s\n", "best median ms (3 x 300)", "list view", "sprites", "ratio");
    std::printf("%-28s %10.2f %10.2f %8.2f\n", "frame (move+draw+finish)", listFrame, plainFrame,
                listFrame / plainFrame);
    std::printf("target: ratio at most 1.50 -> %s\n", listFrame / plainFrame <= 1.5 ? "met" : "not met");
    std::printf("%-28s %10.2f (best of %d, no target)\n", "frame after an insert at top", insertFrame,
                kRounds);
    std::printf("%-28s %10.2f (best median, no target; ratio to the sprites %.2f)\n",
                "image views in one node", imageViewFrame, imageViewFrame / plainFrame);
    return 0;
}
