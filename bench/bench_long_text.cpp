// A megabyte of server text (a login notice, a message title) in a label and in a text view,
// beside a short one (one line) and 2 KB (a little more than the view shows) in the same
// views: a redraw of the screen, and a new text followed by a redraw. The views lay a text
// out once per change and only as far as they can show it, so the megabyte costs about what
// the 2 KB do. For scale, the last pair lays out 64 KB of the same text whole, as every
// redraw did before (a megabyte took minutes).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "RatioReporter.h"
#include "host/ui/AttributedText.h"
#include "host/ui/ChangeCounter.h"
#include "host/ui/Label.h"
#include "host/ui/TextLayout.h"
#include "host/ui/TextView.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

namespace {

using namespace host;

const char kShort[] = "公告：服务器维护中，请稍后再试。";

std::string textOf(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes)
        text += "公告：服务器维护中，请稍后再试。Maintenance notice, please come back later. ";
    return text;
}

const std::string& megabyte() {
    static const std::string text = textOf(1u << 20);
    return text;
}

const std::string& screenful() {
    static const std::string text = textOf(2048);
    return text;
}

// A phone screen with a notice card's text: a label or a text view of 290 x 206 at 14 points.
struct Screen {
    ViewKit kit;
    std::shared_ptr<Label> label;
    std::shared_ptr<TextView> textView;
    double t = 0.0;

    explicit Screen(bool useLabel) {
        kit.setScreen({375, 667}, 1.0);
        if (useLabel) {
            label = std::make_shared<Label>(Rect(42, 230, 290, 206));
            label->setNumberOfLines(0);
            label->setFont(Font::system(14));
            kit.gameWindow().addSubview(label);
        } else {
            textView = std::make_shared<TextView>(Rect(42, 230, 290, 206));
            textView->setFont(Font::system(14));
            textView->setEditable(false);
            kit.gameWindow().addSubview(textView);
        }
    }
    void setText(const std::string& text) {
        if (label)
            label->setText(text);
        else
            textView->setText(text);
    }
    void redraw() {
        ChangeCounter::note(); // a whole redraw, as after any change on the screen
        kit.update(t += 1.0 / 60.0);
        benchmark::DoNotOptimize(kit.buffer());
    }
};

void redraw(benchmark::State& state, bool useLabel, const std::string& text) {
    Screen screen(useLabel);
    screen.setText(text);
    screen.redraw();
    for (auto _ : state)
        screen.redraw();
}

void change(benchmark::State& state, bool useLabel, const std::string& text) {
    Screen screen(useLabel);
    const std::string other = text + " ";
    bool flip = false;
    for (auto _ : state) {
        screen.setText((flip = !flip) ? other : text);
        screen.redraw();
    }
}

#define TEXT_BENCHMARKS(name, useLabel)                                                                      \
    void BM_##name##RedrawShort(benchmark::State& state) {                                                   \
        redraw(state, useLabel, kShort);                                                                     \
    }                                                                                                        \
    void BM_##name##Redraw2KB(benchmark::State& state) {                                                     \
        redraw(state, useLabel, screenful());                                                                \
    }                                                                                                        \
    void BM_##name##RedrawMegabyte(benchmark::State& state) {                                                \
        redraw(state, useLabel, megabyte());                                                                 \
    }                                                                                                        \
    void BM_##name##NewTextShort(benchmark::State& state) {                                                  \
        change(state, useLabel, kShort);                                                                     \
    }                                                                                                        \
    void BM_##name##NewText2KB(benchmark::State& state) {                                                    \
        change(state, useLabel, screenful());                                                                \
    }                                                                                                        \
    void BM_##name##NewTextMegabyte(benchmark::State& state) {                                               \
        change(state, useLabel, megabyte());                                                                 \
    }                                                                                                        \
    BENCHMARK(BM_##name##RedrawShort)->Unit(benchmark::kMillisecond);                                        \
    BENCHMARK(BM_##name##Redraw2KB)->Unit(benchmark::kMillisecond);                                          \
    BENCHMARK(BM_##name##RedrawMegabyte)->Unit(benchmark::kMillisecond);                                     \
    BENCHMARK(BM_##name##NewTextShort)->Unit(benchmark::kMillisecond);                                       \
    BENCHMARK(BM_##name##NewText2KB)->Unit(benchmark::kMillisecond);                                         \
    BENCHMARK(BM_##name##NewTextMegabyte)->Unit(benchmark::kMillisecond);

TEXT_BENCHMARKS(Label, true)
TEXT_BENCHMARKS(TextView, false)

// The short text laid out whole, beside 64 KB of the long one laid out whole.
void layOutWhole(benchmark::State& state, const std::string& text) {
    TextStyle style;
    style.font = Font::system(14);
    style.numberOfLines = 0;
    const AttributedText attributed(text);
    for (auto _ : state) {
        TextLayout layout(attributed, style, 290);
        benchmark::DoNotOptimize(layout.size());
    }
}
void BM_WholeLayoutShort(benchmark::State& state) {
    layOutWhole(state, kShort);
}
void BM_WholeLayout64KB(benchmark::State& state) {
    layOutWhole(state, textOf(64u << 10));
}

BENCHMARK(BM_WholeLayoutShort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeLayout64KB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"BM_LabelRedrawMegabyte", "BM_LabelRedraw2KB", "label redraw, 1 MB / 2 KB", "at most 1.5x"},
         {"BM_LabelNewTextMegabyte", "BM_LabelNewText2KB", "label new text and redraw, 1 MB / 2 KB",
          "at most 3x, a few ms"},
         {"BM_TextViewRedrawMegabyte", "BM_TextViewRedraw2KB", "text view redraw, 1 MB / 2 KB",
          "at most 1.5x"},
         {"BM_TextViewNewTextMegabyte", "BM_TextViewNewText2KB", "text view new text and redraw, 1 MB / 2 KB",
          "at most 3x, a few ms"},
         {"BM_WholeLayout64KB", "BM_WholeLayoutShort", "64 KB laid out whole / the short text",
          "none: scale"}});
}
