// Rich-text formatting against one label, DejaVu Sans 16, 400 points wide: BM_RichTextFormat
// lays out a 20,000-character chat log parsed once from styled markup (a coloured bold
// name, italic, underlined and struck words, a link, a line break per message) into a new
// wrapping rich text; BM_LabelLayout lays out the same text, plain, in one label wrapped at
// the same width. Both make their labels anew each time over the same warm glyph atlas.
// In a headless GL context; the sides take turns three times and each side's best median
// of five counts. Target: the rich text at most 4 times the label.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "base/RefPtr.h"
#include "base/AutoreleasePool.h"
#include "base/Value.h"
#include "ui/RichElement.h"
#include "director/Director.h"
#include "host/surface/SurfaceFactory.h"
#include "platform/GLView.h"
#include "ui/RichText.h"

namespace {

const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr std::size_t kCharacters = 20000;
constexpr float kWidth = 400;
constexpr int kRuns = 5;
constexpr int kRounds = 3;

struct ChatLog {
    std::string markup;
    std::string plain;

    ChatLog() {
        const char* const names[] = {"Ayla", "Bram", "Cato", "Dara"};
        for (int i = 0; plain.size() < kCharacters; ++i) {
            const std::string name = std::string(names[i % 4]) + std::to_string(i);
            markup += "<font color=\"#ffd700\"><b>" + name +
                      ":</b></font> meet me at the<i> north gate</i> after " +
                      "the raid, bring<u> two</u> or<del> three</del> keys and read" +
                      "<a href=\"https://example.org/guide\"> the guide</a> first<br/>";
            plain += name +
                     ": meet me at the north gate after the raid, bring two or three keys and read the " +
                     "guide first\n";
        }
    }
};

const ChatLog& chatLog() {
    static const ChatLog log;
    return log;
}

class HeadlessView : public gx::GLView {
public:
    HeadlessView() { setFrameSize(960, 640); }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Formats the parsed elements into a new rich text `runs` times; the height of the last.
std::vector<double> formatRichText(const gx::ui::RichText* parsed, float* height) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const Clock::time_point start = Clock::now();
        gx::ui::RichText* richText = gx::ui::RichText::create();
        richText->ignoreContentAdaptWithSize(false);
        richText->setContentSize(gx::Size(kWidth, 0));
        for (gx::ui::RichElement* element : parsed->getElements())
            richText->pushBackElement(element);
        richText->formatText();
        *height = richText->getContentSize().height;
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        times.push_back(millisecondsSince(start));
    }
    return times;
}

std::vector<double> layOutLabel(float* height) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const Clock::time_point start = Clock::now();
        gx::Label* label = gx::Label::createWithTTF(chatLog().plain, kFace, 16, gx::Size(kWidth, 0));
        *height = label->getContentSize().height;
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        times.push_back(millisecondsSince(start));
    }
    return times;
}

} // namespace

int main() {
    host::SurfaceConfig config;
    config.width = 960;
    config.height = 640;
    config.forceHeadless = true;
    std::string reason;
    std::unique_ptr<host::Surface> surface = host::SurfaceFactory::create(config, &reason);
    if (!surface || !surface->makeCurrent()) {
        std::printf("bench_rich_text: no headless GL context (%s)\n", reason.c_str());
        return 1;
    }
    gx::Director* director = gx::Director::getInstance();
    auto* view = new HeadlessView();
    view->setDesignResolutionSize(960, 640, gx::ResolutionPolicy::EXACT_FIT);
    director->setOpenGLView(view);
    view->release();

    gx::ValueMap defaults;
    defaults["KEY_FONT_FACE"] = gx::Value(kFace);
    defaults["KEY_FONT_SIZE"] = gx::Value(16.0f);
    gx::RefPtr<gx::ui::RichText> parsed(gx::ui::RichText::createWithXML(chatLog().markup, defaults));
    float richHeight = 0;
    float labelHeight = 0;
    // Warm the glyph atlas, then let the sides take turns; each side's best median counts.
    formatRichText(parsed.get(), &richHeight);
    double rich = 1e9;
    double label = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        rich = std::min(rich, median(formatRichText(parsed.get(), &richHeight)));
        label = std::min(label, median(layOutLabel(&labelHeight)));
    }
    std::printf("%zu characters, %zd elements, %g points wide; heights: rich text %g, label %g\n",
                chatLog().plain.size(), parsed->getElements().size(), kWidth, richHeight, labelHeight);
    std::printf("%-32s %10s %10s %8s\n", "best median ms (3 x 5)", "rich text", "label", "ratio");
    std::printf("%-32s %10.2f %10.2f %8.2f\n", "format / lay out", rich, label, rich / label);
    std::printf("target: ratio at most 4 -> %s\n", rich / label <= 4.0 ? "met" : "not met");
    parsed = nullptr;
    return 0;
}
