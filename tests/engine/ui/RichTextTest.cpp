/*
 * Checks how rich text breaks into rows, how it reacts to changed elements, and how its colour
 * strings and default settings are read. The layout tests use a rich text with fixed character
 * widths, so the expected positions can be worked out by hand and need no font. They set the
 * options, push elements, call formatText and then compare the rows and the total size as strings.
 * Tests that create rich texts end by clearing the autorelease pool.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "engine/ui/RichTextTestSupport.h"
#include "ui/RichElementCustomNode.h"
#include "ui/RichElementNewLine.h"

using gx::ui::RichElementNewLine;
using gx::ui::RichText;
using richtexttest::FixedAdvanceRichText;
using richtexttest::text;

namespace {

struct WrapCase {
    const char* name;
    float width;
    int wrapMode;
    int alignment;
    float verticalSpace;
    // A function instead of a ready list, so a case's elements are made when its turn comes in the
    // loop. The lambdas in the table must stay without captures to convert to this pointer.
    std::vector<gx::ui::RichElement*> (*elements)();
    // Pieces in child order as text@x,y, joined by " | ". y counts up from the bottom, so the
    // first row has the largest y and the last one 0.
    const char* rows;
    const char* size;
};

std::vector<gx::ui::RichElement*> one(const char* content) {
    return {text(content)};
}

} // namespace

// Fixed advance 10, "W" 50, rows 20 high. The estimate is free width / text width x
// characters: "abcdef W" is 120 wide, so at 70 it falls inside the first word (4) and the
// search extends; at 90 it falls on the space (6) and the search shortens.
TEST(RichTextWrap, RowsFollowTheWrapSearch) {
    // Wrap mode 0 breaks between words, 1 between characters. Alignments 0, 1 and 2 are left,
    // centre and right: a text 120 wide in 200 starts at 0, 40 or 80. In mode 0 a word wider than
    // the row is not cut, so WWWW overflows 70 and the size becomes 200 wide. The space at a break
    // is dropped at width 70 but stays on the upper row at 90; the comma is kept in both cases.
    const WrapCase cases[] = {
        {"empty", 200, 0, 0, 0, [] { return std::vector<gx::ui::RichElement*>(); }, "", "200x0"},
        {"space, extend", 70, 0, 0, 0, [] { return one("abcdef W"); }, "abcdef@0,20 | W@0,0", "70x40"},
        {"space, shorten on the break", 90, 0, 0, 0, [] { return one("abcdef W"); }, "abcdef @0,20 | W@0,0",
         "90x40"},
        {"space, shorten past the break", 35, 0, 0, 0, [] { return one("ab cd"); }, "ab @0,20 | cd@0,0",
         "35x40"},
        {"comma, extend", 70, 0, 0, 0, [] { return one("abcdef,W"); }, "abcdef@0,20 | ,W@0,0", "70x40"},
        {"comma, shorten", 90, 0, 0, 0, [] { return one("abcdef,W"); }, "abcdef,@0,20 | W@0,0", "90x40"},
        {"long word at the start of a row", 70, 0, 0, 0, [] { return one("WWWW"); }, "WWWW@0,0", "200x20"},
        {"long word in the middle of a row", 70, 0, 0, 0, [] { return one("ab WWWW"); },
         "ab @0,20 | WWWW@0,0", "200x40"},
        {"one character per row", 30, 1, 0, 0, [] { return one("WW"); }, "W@0,20 | W@0,0", "50x40"},
        {"per character, filling the row", 45, 1, 0, 0, [] { return one("abcdefgh"); },
         "abcd@0,20 | efgh@0,0", "45x40"},
        {"two line feeds", 100, 0, 0, 5, [] { return one("a\n\nb"); }, "a@0,25 | b@0,0", "100x45"},
        {"trailing line feed", 100, 0, 0, 5, [] { return one("a\n"); }, "a@0,0", "100x20"},
        {"line breaks of height 20", 100, 0, 0, 5,
         [] {
             // Two breaks after "a" make one blank row, held by an unnamed placeholder: 20 + 5 +
             // 20 + 5 + 20 = 70. Two line feeds inside one text leave no placeholder and a single
             // gap instead: 20 + 5 + 20 = 45.
             return std::vector<gx::ui::RichElement*>{text("a"), RichElementNewLine::create(20),
                                                      RichElementNewLine::create(20), text("b")};
         },
         "a@0,50 | @0,25 | b@0,0", "100x70"},
        {"line breaks of height 0", 100, 0, 0, 5,
         [] {
             // A blank row of height 0 still has a gap on both sides: 20 + 5 + 0 + 5 + 20 = 50.
             return std::vector<gx::ui::RichElement*>{
                 text("a"), RichElementNewLine::create(0, gx::Color3B(), 255),
                 RichElementNewLine::create(0, gx::Color3B(), 255), text("b")};
         },
         "a@0,30 | @0,25 | b@0,0", "100x50"},
        {"centre", 200, 0, 1, 0, [] { return one("abcdefghijkl"); }, "abcdefghijkl@40,0", "200x20"},
        {"right", 200, 0, 2, 0, [] { return one("abcdefghijkl"); }, "abcdefghijkl@80,0", "200x20"},
        {"elements share a row", 100, 0, 0, 0,
         [] {
             // "ab " takes 30 of the 100 points. Of the second text, "cdef " (50) fits in the
             // remaining 70 but all of it (90) does not, so "ghij" opens the next row.
             return std::vector<gx::ui::RichElement*>{text("ab "), text("cdef ghij")};
         },
         "ab @0,20 | cdef @30,20 | ghij@0,0", "100x40"},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        FixedAdvanceRichText* richText = FixedAdvanceRichText::withWidth(c.width);
        richText->setWrapMode(c.wrapMode);
        richText->setHorizontalAlignment(c.alignment);
        richText->setVerticalSpace(c.verticalSpace);
        for (gx::ui::RichElement* element : c.elements())
            richText->pushBackElement(element);
        richText->formatText();
        EXPECT_EQ(richText->rows(), c.rows);
        EXPECT_EQ(richText->size(), c.size);
    }
    // The rich texts are autoreleased and this test keeps no reference of its own, so they must
    // not be touched after this.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

// A text longer than a few rows is measured a window at a time: each row keeps what the
// search keeps in a short text, per word and per character, and nothing is lost between rows.
TEST(RichTextWrap, LongTextsWrapAsShortOnesDo) {
    const struct {
        const char* name;
        int wrapMode;
        float width;
        std::string text;
        std::string row; // every row but perhaps the last
    } cases[] = {
        {"per word", 0, 120,
         [] {
             // "abcd abcd " is 100 wide and fits in 120, while a third word would reach 140. In
             // the other case nine characters fill 90 of 95, and 3000 of them leave three for the
             // last row.
             std::string words;
             for (int i = 0; i < 1000; ++i)
                 words += i == 0 ? "abcd" : " abcd";
             return words;
         }(),
         "abcd abcd "},
        {"per character", 1, 95, std::string(3000, 'x'), std::string(9, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixedAdvanceRichText* richText = FixedAdvanceRichText::withWidth(c.width);
        richText->setWrapMode(c.wrapMode);
        richText->pushBackElement(text(c.text));
        richText->formatText();
        const auto& pieces = richText->getProtectedChildren();
        std::string joined;
        for (ssize_t i = 0; i < pieces.size(); ++i) {
            const std::string& name = pieces.at(i)->getName();
            // The last row is exempt: it has no space after its final word, or holds just the
            // remaining characters.
            if (i + 1 < pieces.size()) {
                EXPECT_EQ(name, c.row);
            }
            joined += name;
        }
        // The pieces are joined with nothing between them, so this also fails if a row drops the
        // space at its break or a window boundary repeats a character.
        EXPECT_EQ(joined, c.text);
    }
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(RichTextWrap, IgnoreSizeBreaksOnlyAtLineBreaks) {
    // Made without withWidth, so no width is set and "abc def" stays whole at 70 points. The line
    // break has height 0 and merely ends the row, giving 20 + 20 = 40. The first formatText runs
    // with no elements and must yield an empty size.
    FixedAdvanceRichText* richText = FixedAdvanceRichText::create();
    richText->formatText();
    EXPECT_EQ(richText->size(), "0x0");
    richText->pushBackElement(text("abc def"));
    richText->pushBackElement(RichElementNewLine::create(0, gx::Color3B(), 255));
    richText->pushBackElement(text("gh"));
    richText->formatText();
    EXPECT_EQ(richText->rows(), "abc def@0,20 | gh@0,0");
    EXPECT_EQ(richText->size(), "70x40");
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

// Element changes reformat, custom nodes are placed again, and an index outside the
// element list is refused.
TEST(RichTextWrap, ChangesMarkTheTextForFormatting) {
    FixedAdvanceRichText* richText = FixedAdvanceRichText::withWidth(100);
    gx::Node* node = gx::Node::create();
    node->setContentSize(gx::Size(30, 10));
    richText->pushBackElement(gx::ui::RichElementCustomNode::create(0, gx::Color3B(), 255, node));
    // Index 0 puts "ab" before the node already pushed. With two elements in the list, indexes 5
    // and 7 are out of range and must leave it as it is.
    richText->insertElement(text("ab"), 0);
    richText->insertElement(text("zz"), 5);
    richText->removeElement(7);
    richText->formatText();
    // "ab" is 20 wide, so the node follows at 20; it has no name yet, hence the bare "@20,0".
    EXPECT_EQ(richText->rows(), "ab@0,0 | @20,0");
    EXPECT_EQ(node->getParent(), richText);

    node->setName("moved");
    richText->setHorizontalAlignment(2);
    richText->formatText();
    // The row is 20 + 30 = 50 wide, so right alignment in 100 shifts it by 50. Once "ab" is
    // removed, the node alone starts at 100 - 30 = 70.
    EXPECT_EQ(richText->rows(), "ab@50,0 | moved@70,0");
    richText->removeElement(0);
    richText->formatText();
    EXPECT_EQ(richText->rows(), "moved@70,0");
    richText->removeAllElements();
    richText->formatText();
    EXPECT_EQ(richText->rows(), "");
    // The custom node is the caller's own object, not a generated piece, so it has to be detached
    // when its element goes.
    EXPECT_EQ(node->getParent(), nullptr);
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(RichTextColours, StringsParseAndPrint) {
    // Three digits are doubled, so #abc reads as aa, bb, cc; of eight digits the last two are
    // ignored. The first character need not be '#'. Strings of other lengths, such as "red" or the
    // empty one, give white. Reading stops at the first character that is not a hex digit and the
    // channels after it stay 0: "#1z2233" gives red 1 and nothing else.
    struct {
        const char* text;
        int r, g, b;
    } cases[] = {
        {"#abc", 170, 187, 204}, {"#11223344", 17, 34, 51}, {"red", 255, 255, 255}, {"#FF8000", 255, 128, 0},
        {"x0a0b0c", 10, 11, 12}, {"#zz0000", 0, 0, 0},      {"#1z2233", 1, 0, 0},   {"", 255, 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const gx::Color3B colour = RichText::color3BWithString(c.text);
        // Cast so that a failure prints a number, not a character.
        EXPECT_EQ(int(colour.r), c.r);
        EXPECT_EQ(int(colour.g), c.g);
        EXPECT_EQ(int(colour.b), c.b);
    }
    EXPECT_EQ(RichText::stringWithColor3B(gx::Color3B(170, 187, 204)), "#aabbcc");
    EXPECT_EQ(RichText::stringWithColor4B(gx::Color4B(1, 2, 255, 128)), "#0102ff80");
}

TEST(RichTextSettings, DefaultsKeepTheirKinds) {
    RichText* richText = RichText::create();
    EXPECT_EQ(richText->getFontFace(), "Verdana");
    EXPECT_EQ(richText->getFontSize(), 12);
    EXPECT_EQ(richText->getAnchorFontColor(), "#0000FF");
    // Values are stored in the kind their key calls for, whatever kind is passed in: the string
    // "1" becomes an integer, "14.5" a float and the integer 1 a bool. A key that is not a known
    // setting is dropped.
    gx::ValueMap defaults;
    defaults["KEY_WRAP_MODE"] = gx::Value("1");
    defaults["KEY_FONT_SIZE"] = gx::Value("14.5");
    defaults["KEY_ANCHOR_TEXT_BOLD"] = gx::Value(1);
    defaults["KEY_SOMETHING_ELSE"] = gx::Value(3);
    richText->setDefaults(defaults);
    const gx::ValueMap stored = richText->getDefaults();
    EXPECT_EQ(stored.at("KEY_WRAP_MODE").getType(), gx::Value::Type::INTEGER);
    EXPECT_EQ(richText->getWrapMode(), 1);
    EXPECT_EQ(richText->getFontSize(), 14.5f);
    EXPECT_TRUE(richText->isAnchorTextBoldEnabled());
    EXPECT_EQ(stored.count("KEY_SOMETHING_ELSE"), 0u);

    // A line or style goes back to none only when it is the one switched off.
    richText->setAnchorTextUnderline(true);
    richText->setAnchorTextDel(false);
    EXPECT_TRUE(richText->isAnchorTextUnderlineEnabled());
    // Underline and strike-through share one setting, so switching this one on replaces the
    // underline.
    richText->setAnchorTextDel(true);
    EXPECT_FALSE(richText->isAnchorTextUnderlineEnabled());
    EXPECT_EQ(richText->getAnchorTextOutlineSize(), -1);
    EXPECT_EQ(richText->getAnchorTextShadowOffset().width, 2);
    EXPECT_EQ(richText->getAnchorTextShadowOffset().height, -2);
    richText->setAnchorTextShadow(true, gx::Color3B(1, 2, 3), gx::Size(4, 5), 6);
    // The shadow is the style in force, so switching glow off must leave it and its values alone.
    richText->setAnchorTextGlow(false);
    EXPECT_TRUE(richText->isAnchorTextShadowEnabled());
    EXPECT_EQ(richText->getAnchorTextShadowBlurRadius(), 6);
    EXPECT_EQ(richText->getAnchorTextShadowOffset().height, 5);
    EXPECT_EQ(int(richText->getAnchorTextShadowColor3B().b), 3);
    EXPECT_EQ(int(richText->getAnchorTextGlowColor3B().r), 255) << "stored even when switched off";
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}
