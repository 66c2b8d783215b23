#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/ChangeCounter.h"
#include "host/ui/Label.h"
#include "host/ui/TextLayout.h"
#include "host/ui/TextView.h"
#include "host/ui/Utf16.h"
#include "host/ui/Window.h"
#include "support/ViewKitDriver.h"

namespace {

using namespace host;

TEST(TextMeasuring, SystemFontLineHeightsAreTheFacesOwn) {
    // Ascent plus descent of WenQuanYi Micro Hei (about 1.17 em), unrounded: the screens'
    // layouts are built on these, so a change of face or of font options shows here first.
    struct Row {
        double size;
        double height;
    };
    const Row rows[] = {{13, 15.2402}, {16, 18.7578}, {18, 21.1025}};
    for (const Row& r : rows) {
        EXPECT_NEAR(TextLayout::lineHeight(Font::system(r.size)), r.height, 0.01) << r.size;
        // Bold and the semibold weight are synthesised from the same face: same line height.
        EXPECT_NEAR(TextLayout::lineHeight(Font::boldSystem(r.size)), r.height, 0.01) << r.size;
        EXPECT_NEAR(TextLayout::lineHeight(Font::system(r.size, FontWeight::Semibold)), r.height, 0.01)
            << r.size;
    }
}

TEST(TextMeasuring, HeightsForWidthsCountLinesAndTheirSpacing) {
    Font font = Font::system(16);
    double line = TextLayout::lineHeight(font);
    std::string text = "评论内容评论内容评论内容评论内容评论内容"; // 20 ideographs of 16 points
    struct Row {
        double width;
        int lines;
    };
    const Row rows[] = {{1000, 1}, {170, 2}, {90, 4}, {16, 20}};
    for (const Row& r : rows) {
        EXPECT_NEAR(TextLayout::heightForWidth(AttributedText(text), font, r.width), r.lines * line, 0.5)
            << "width " << r.width;
        AttributedText spaced(text);
        spaced.setLineSpacing(5);
        EXPECT_NEAR(TextLayout::heightForWidth(spaced, font, r.width), r.lines * line + (r.lines - 1) * 5,
                    0.5)
            << "spaced, width " << r.width;
    }
    // One line laid out alone is as wide as its glyphs: 20 ideographs of one em.
    EXPECT_NEAR(TextLayout::measure(text, font).width, 320, 1.0);
    EXPECT_DOUBLE_EQ(TextLayout::heightForWidth(AttributedText(""), font, 100), line);
}

TEST(TextMeasuring, LabelsSizeToWholePointsAndKeepTheirLineLimit) {
    Label label;
    label.setFont(Font::system(16));
    label.setText("第一行第一行第一行第一行第一行第一行第一行第一行");
    label.setNumberOfLines(2);
    Size fits = label.sizeThatFits({100, 0});
    EXPECT_EQ(fits.height, std::ceil(2 * TextLayout::lineHeight(Font::system(16))));
    EXPECT_LE(fits.width, 100);
    label.setNumberOfLines(1);
    Size one = label.intrinsicContentSize();
    EXPECT_EQ(one.width, std::ceil(24 * 16.0 - 1e-9));
    EXPECT_EQ(one.height, std::ceil(TextLayout::lineHeight(Font::system(16))));
}

TEST(Utf16Offsets, IndicesCountCodeUnitsAcrossCjkEmojiAndFlags) {
    // "a" (1 byte, 1 unit), "中" (3, 1), thumbs up with a skin tone (4+4 bytes, 2+2 units),
    // the flag of China (two regional indicators: 4+4 bytes, 2+2 units), "z".
    const std::string text = "a\u4e2d\U0001F44D\U0001F3FD\U0001F1E8\U0001F1F3z";
    EXPECT_EQ(Utf16::length(text), 11u);
    struct Row {
        std::size_t index;
        std::size_t byte;
    };
    const Row rows[] = {{0, 0},   {1, 1},  {2, 4},  {3, 4} /* inside a pair: its start */,
                        {4, 8},   {6, 12}, {8, 16}, {10, 20},
                        {11, 21}, {99, 21}};
    for (const Row& r : rows)
        EXPECT_EQ(Utf16::byteOffset(text, r.index), r.byte) << "index " << r.index;
    // A stray continuation byte counts as one unit and is never split.
    EXPECT_EQ(Utf16::length("\x80z"), 2u);
    EXPECT_EQ(Utf16::byteOffset("\x80z", 1), 1u);
    // The same offsets in one pass.
    std::vector<std::size_t> indices, bytes;
    for (const Row& r : rows) {
        indices.push_back(r.index);
        bytes.push_back(r.byte);
    }
    EXPECT_EQ(Utf16::byteOffsets(text, indices), bytes);
}

TEST(Utf16Offsets, AttributesOverEmojiRangesLandOnWholeCharacters) {
    AttributedText text("\U0001F44D\U0001F3FD赞");
    text.setColor(0, 4, Color::rgb(255, 0, 0));
    text.setStrikethrough(4, 1);
    text.setFont(4, 100, Font::boldSystem(20)); // clipped to the text
    ASSERT_EQ(text.runs().size(), 3u);
    EXPECT_EQ(text.runs()[2].length, 1u);
    TextStyle style;
    // Laying it out must not trip Pango over a range inside a character.
    EXPECT_GT(TextLayout(text, style, -1).size().width, 20);
}

// A notice or a message as a hostile server sends it: a megabyte of text in one paragraph,
// Chinese and Latin mixed.
std::string megabyteText() {
    std::string text;
    while (text.size() < (1u << 20))
        text += "公告：服务器维护中，请稍后再试。Maintenance notice, please come back later. ";
    return text;
}

TEST(LongTexts, ALabelLaysOutOncePerChangeAndOnlyWhatItCanShow) {
    testsupport::ViewKitDriver driver({400, 300}, 1.0);
    const Font font = Font::system(14);
    auto label = std::make_shared<Label>(Rect(10, 10, 380, 280));
    label->setNumberOfLines(0);
    label->setFont(font);
    const std::string text = megabyteText();
    label->setText(text);
    driver.kit().gameWindow().addSubview(label);
    driver.render();
    const TextLayout* drawn = label->drawnLayout();
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->isCut());
    EXPECT_LE(drawn->laidOutUnits(), TextLayout::unitsToFill(380, 280, font));
    EXPECT_GT(drawn->size().height, 280.0) << "what is laid out fills the bounds";
    EXPECT_LE(drawn->size().width, 380.0);
    ChangeCounter::note();
    driver.render();
    EXPECT_EQ(label->drawnLayout(), drawn) << "a redraw lays nothing out again";

    // Each change lays out anew: the font, the width, the line limit.
    const double lineHigh = drawn->size().height / drawn->lineCount();
    label->setFont(Font::system(20));
    driver.render();
    ASSERT_NE(label->drawnLayout(), nullptr);
    EXPECT_GT(label->drawnLayout()->size().height / label->drawnLayout()->lineCount(), lineHigh);
    label->setFrame(Rect(10, 10, 200, 280));
    driver.render();
    EXPECT_LE(label->drawnLayout()->size().width, 200.0);
    label->setNumberOfLines(2);
    driver.render();
    EXPECT_EQ(label->drawnLayout()->lineCount(), 2);
    EXPECT_LE(label->drawnLayout()->laidOutUnits(), TextLayout::unitsToFill(200, 2 * 20.0, Font::system(20)));

    // Measured without a height, the label lays out a bounded part and says so.
    label->setNumberOfLines(0);
    const Size fits = label->sizeThatFits({380, 0});
    TextStyle style;
    style.font = Font::system(20);
    style.numberOfLines = 0;
    const TextLayout bounded(AttributedText(text), style, 380, TextLayout::kMaxLaidOutUnits);
    EXPECT_EQ(fits.height, std::ceil(bounded.size().height));
    EXPECT_EQ(bounded.laidOutUnits(), TextLayout::kMaxLaidOutUnits);

    // A short text is laid out whole, as before.
    label->setText("短公告 short");
    driver.render();
    EXPECT_FALSE(label->drawnLayout()->isCut());
    EXPECT_EQ(label->drawnLayout()->laidOutUnits(), Utf16::length("短公告 short"));
}

TEST(LongTexts, ATextViewLaysOutAsFarAsItScrolls) {
    testsupport::ViewKitDriver driver({400, 300}, 1.0);
    auto view = std::make_shared<TextView>(Rect(10, 10, 290, 200));
    view->setFont(Font::system(14));
    view->setEditable(false);
    const std::string text = megabyteText();
    view->setText(text);
    driver.kit().gameWindow().addSubview(view);
    driver.render();
    const TextLayout* drawn = view->drawnLayout();
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->isCut());
    EXPECT_LT(drawn->laidOutUnits(), TextLayout::kMaxLaidOutUnits);
    EXPECT_GT(drawn->size().height, 200.0);
    ChangeCounter::note();
    driver.render();
    EXPECT_EQ(view->drawnLayout(), drawn) << "a redraw lays nothing out again";

    // Scrolling past what is laid out lays out further; never past the bound.
    view->scrollRangeToVisible({3000, 10});
    EXPECT_GE(view->drawnLayout()->laidOutUnits(), 3010u);
    EXPECT_GT(view->contentOffset(), 0.0);
    view->scrollRangeToVisible({Utf16::length(text) - 1, 1});
    EXPECT_EQ(view->drawnLayout()->laidOutUnits(), TextLayout::kMaxLaidOutUnits);
    const double bottom = view->contentOffset();
    EXPECT_NEAR(bottom + 200.0, view->drawnLayout()->size().height, 0.5)
        << "scrolled to the end of what is laid out";
    driver.render();

    // A new text starts over.
    view->setText("短公告\n第二行");
    driver.render();
    EXPECT_FALSE(view->drawnLayout()->isCut());
    EXPECT_EQ(view->drawnLayout()->lineCount(), 2);
    EXPECT_EQ(view->contentOffset(), 0.0);
}

} // namespace
