// Rich-text formatting against one label, DejaVu Sans 16, 400 points wide, in two rows. The
// chat log: a 20,000-character log parsed once from styled markup (a coloured bold name,
// italic, underlined and struck words, a link, a line break per message) laid out into a new
// wrapping rich text, beside the same text, plain, in one label wrapped at the same width.
// The long paragraph: 16,000 characters of the log's words without a line break (as many
// glyphs as one label batches) in one text element, beside the same paragraph in one label;
// the rich text measures it a window at a time, so its rows cost what short ones do (the
// whole rest measured for every row made it quadratic). Both sides make their labels anew
// each time over the same warm glyph atlas. In a headless GL context; the sides take turns
// three times and each side's best median of five counts. Targets: the rich text at most 4
// times the label for the log, at most 8 times for the paragraph.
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
#include "ui/RichElementText.h"
#include "director/Director.h"
#include "host/surface/SurfaceFactory.h"
#include "platform/GLView.h"
#include "ui/RichText.h"

namespace {

const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr std::size_t kCharacters = 20000;
constexpr std::size_t kParagraph = 16000;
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

// The log's words, space-separated, to 16,000 characters: one paragraph without a line break.
const std::string& paragraph() {
    static const std::string text = [] {
        std::string words;
        const std::string& plain = chatLog().plain;
        for (std::size_t i = 0; words.size() < kParagraph; i = (i + 1) % plain.size())
            words += plain[i] == '\n' ? ' ' : plain[i];
        return words;
    }();
    return text;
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

// Formats the elements into a new rich text `runs` times; the height of the last.
std::vector<double> formatRichText(const gx::Vector<gx::ui::RichElement*>& elements, float* height) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const Clock::time_point start = Clock::now();
        gx::ui::RichText* richText = gx::ui::RichText::create();
        richText->ignoreContentAdaptWithSize(false);
        richText->setContentSize(gx::Size(kWidth, 0));
        for (gx::ui::RichElement* element : elements)
            richText->pushBackElement(element);
        richText->formatText();
        *height = richText->getContentSize().height;
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        times.push_back(millisecondsSince(start));
    }
    return times;
}

std::vector<double> layOutLabel(const std::string& text, float* height) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const Clock::time_point start = Clock::now();
        gx::Label* label = gx::Label::createWithTTF(text, kFace, 16, gx::Size(kWidth, 0));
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
    gx::Vector<gx::ui::RichElement*> paragraphElements;
    paragraphElements.pushBack(
        gx::ui::RichElementText::create(0, gx::Color3B(255, 255, 255), 255, paragraph(), kFace, 16));
    struct Row {
        const char* name;
        const gx::Vector<gx::ui::RichElement*>& elements;
        const std::string& plain;
        double target;
        double rich = 1e9;
        double label = 1e9;
        float richHeight = 0;
        float labelHeight = 0;
    } rows[] = {{"chat log", parsed->getElements(), chatLog().plain, 4.0},
                {"long paragraph", paragraphElements, paragraph(), 8.0}};
    for (Row& row : rows) {
        // Warm the glyph atlas, then let the sides take turns; each side's best median counts.
        formatRichText(row.elements, &row.richHeight);
        for (int round = 0; round < kRounds; ++round) {
            row.rich = std::min(row.rich, median(formatRichText(row.elements, &row.richHeight)));
            row.label = std::min(row.label, median(layOutLabel(row.plain, &row.labelHeight)));
        }
    }
    std::printf("%g points wide\n", kWidth);
    std::printf("%-16s %10s %10s %10s %10s %8s %8s\n", "best median ms", "characters", "elements",
                "rich text", "label", "ratio", "target");
    for (const Row& row : rows) {
        std::printf("%-16s %10zu %10zd %10.2f %10.2f %8.2f %8.0f  %s (heights %g, %g)\n", row.name,
                    row.plain.size(), row.elements.size(), row.rich, row.label, row.rich / row.label,
                    row.target, row.rich / row.label <= row.target ? "met" : "not met", row.richHeight,
                    row.labelHeight);
    }
    parsed = nullptr;
    return 0;
}
