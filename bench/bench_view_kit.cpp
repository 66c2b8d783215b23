// A full redraw of a 960 x 640 screen of the view kit (rounded, bordered and shadowed
// cards, gradients, a nine-sliced image, labels in Latin and Chinese, buttons) beside the
// floor under it: a plain Cairo fill of a buffer of the same size.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>

#include "host/ui/AttributedText.h"
#include "host/ui/Button.h"
#include "host/ui/ChangeCounter.h"
#include "host/ui/Image.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

namespace {

using namespace host;

// Places 22 views at fixed coordinates worked out for a 960 x 640 screen. The window's size is
// never read, so a change to the setScreen call in the benchmark needs these rectangles changed as
// well.
void buildGallery(Window& screen) {
    screen.setBackgroundColor(Color::rgb(138, 148, 166));
    for (int i = 0; i < 5; ++i) {
        auto card = std::make_shared<View>(Rect(20 + i * 180, 20, 160, 90));
        card->setBackgroundColor(Color::white());
        card->layer().setCornerRadius(6 + i * 3);
        // Cards 1 and 3 get a border and cards 3 and 4 a visible shadow, so card 3 combines both
        // while cards 0 and 2 have neither.
        if (i % 2)
            card->layer().setBorderWidth(2);
        card->layer().setShadowColor(Color::black());
        card->layer().setShadowOpacity(i >= 3 ? 0.5 : 0.0);
        card->layer().setShadowRadius(6);
        screen.addSubview(card);
    }
    std::vector<Color> colors{Color::rgb(255, 60, 60), Color::rgb(255, 220, 0), Color::rgb(40, 90, 255)};
    for (int d = 0; d < 4; ++d) {
        auto g = std::make_shared<ImageView>(Rect(20 + d * 230, 140, 210, 80));
        g->setImage(Image::gradient(colors, d, {210, 80}));
        screen.addSubview(g);
    }
    auto sliced = std::make_shared<ImageView>(Rect(20, 250, 920, 60));
    // Insets of 10 on a 30 x 30 image leave a 10 x 10 middle; at 920 x 60 the corners keep their
    // size and the middle stretches to 900 x 40.
    sliced->setImage(Image::filled(Color::rgb(40, 40, 40), {30, 30})->resizable({10, 10, 10, 10}));
    screen.addSubview(sliced);
    const char* texts[] = {"The quick brown fox jumps over the lazy dog",
                           "登录账号，欢迎回来，今日福利已到账", "原价 ¥68.00 现价 ¥48.00",
                           "行距为五的评论文字，会在宽度处换行，一直写到第三行为止。"};
    for (int i = 0; i < 8; ++i) {
        // The remainder picks the column and the quotient the row: label 5 lands at x = 490, y =
        // 430.
        auto label = std::make_shared<Label>(Rect(20 + (i % 2) * 470, 330 + (i / 2) * 50, 450, 44));
        AttributedText text(texts[i % 4]);
        text.setLineSpacing(5);
        label->setAttributedText(text);
        label->setNumberOfLines(0);
        // Labels 0, 3 and 6 are bold. As the four texts repeat, the second is drawn in the regular
        // font both times and the others once in each.
        label->setFont(i % 3 ? Font::system(15) : Font::boldSystem(16));
        label->setBackgroundColor(Color::white());
        screen.addSubview(label);
    }
    for (int i = 0; i < 4; ++i) {
        auto b = std::make_shared<Button>(Rect(20 + i * 235, 560, 215, 50));
        b->setTitle("登录");
        b->setBackgroundImage(Image::filled(Color::rgb(255, 120, 0)));
        b->layer().setCornerRadius(25);
        b->setClipsToBounds(true);
        b->setHighlighted(i == 1);
        b->setEnabled(i != 2);
        b->setSelected(i == 3);
        screen.addSubview(b);
    }
}

// The kit and its views are built before the loop, so the timing covers redraws and not
// construction.
void BM_ViewKitGalleryRedraw(benchmark::State& state) {
    ViewKit kit;
    kit.setScreen({960, 640}, 1.0);
    buildGallery(kit.gameWindow());
    double t = 0;
    for (auto _ : state) {
        ChangeCounter::note(); // everything counts as changed: a whole redraw
        // The clock is simulated: it moves a sixtieth of a second per iteration however long the
        // redraw took.
        kit.update(t += 1.0 / 60.0);
        benchmark::DoNotOptimize(kit.buffer());
    }
}
BENCHMARK(BM_ViewKitGalleryRedraw)->Unit(benchmark::kMillisecond);

void BM_PlainCairoFill(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 640);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        // These are the gallery's background colour as fractions: 138, 148 and 166 over 255.
        cairo_set_source_rgba(cr, 0.54, 0.58, 0.65, 1.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Cairo wants pending drawing flushed before the pixel data is accessed directly.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_PlainCairoFill)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
