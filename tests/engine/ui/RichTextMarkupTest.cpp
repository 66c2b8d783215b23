/*
 * Parses rich text markup and compares the resulting elements, written out as text by describe,
 * with expected lines. The tests cover nested styles, defaults set by setters or passed in a map,
 * and markup that must be refused. Objects made along the way are left to the autorelease pool,
 * which each test clears at its end, after the last use of them.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "ui/RichElementImage.h"
#include "ui/RichElementNewLine.h"
#include "ui/RichElementText.h"
#include "ui/RichText.h"

using gx::ui::RichElement;
using gx::ui::RichElementImage;
using gx::ui::RichElementText;
using gx::ui::RichText;

namespace {

std::string colour(const gx::Color3B& c) {
    return RichText::stringWithColor3B(c);
}

// One line per element: kind, text or path, face, size, flags, colour, url, effects.
std::string describe(const RichText* richText) {
    std::ostringstream out;
    for (RichElement* element : richText->getElements()) {
        // The reported type decides the static_cast, so it must match the element's real class.
        switch (element->getType()) {
        case RichElement::Type::TEXT: {
            auto* t = static_cast<RichElementText*>(element);
            // The flags print as one decimal sum, so a combined style shows as a single number.
            out << "T '" << t->getText() << "' " << t->getFontName() << " " << t->getFontSize() << " "
                << t->getFlags() << " " << colour(t->getColor());
            if (!t->getUrl().empty())
                out << " " << t->getUrl();
            // Effect values are printed only when their flag is set, which keeps the expected
            // lines of plain text short.
            if (t->getFlags() & RichElementText::OUTLINE_FLAG)
                out << " outline " << colour(t->getOutlineColor()) << " " << t->getOutlineSize();
            if (t->getFlags() & RichElementText::SHADOW_FLAG)
                out << " shadow " << colour(t->getShadowColor()) << " " << t->getShadowOffset().width << ","
                    << t->getShadowOffset().height << " " << t->getShadowBlurRadius();
            if (t->getFlags() & RichElementText::GLOW_FLAG)
                out << " glow " << colour(t->getGlowColor());
            break;
        }
        case RichElement::Type::IMAGE: {
            auto* i = static_cast<RichElementImage*>(element);
            out << "I " << i->getFilePath() << " " << i->getTextureType() << " " << i->getWidth() << "x"
                << i->getHeight() << " " << colour(i->getColor()) << " '" << i->getUrl() << "'";
            break;
        }
        case RichElement::Type::NEWLINE:
            out << "N " << colour(element->getColor());
            break;
        default:
            out << "?";
        }
        out << "\n";
    }
    return out.str();
}

} // namespace

TEST(RichTextMarkup, TagsBecomeStyledElements) {
    // What a tag leaves out is not always inherited. An empty font tag keeps the outer colour, but
    // an inner outline without attributes falls back to black and -1 instead of the outer red and
    // 2. A shadow with only one offset gets 0,0. An image without a source makes no element, and a
    // negative or absent width or height becomes -1. An anchor without href stays plain text.
    const struct {
        const char* name;
        const char* xml;
        const char* elements;
    } cases[] = {
        {"plain text", "hello world", "T 'hello world' Verdana 12 0 #ffffff\n"},
        {"b in i", "<i><b>x</b></i>", "T 'x' Verdana 12 3 #ffffff\n"},
        {"del in u", "<u><del>x</del></u>", "T 'x' Verdana 12 12 #ffffff\n"},
        {"small and big", "<font size=\"20\"><small>s</small><big>b</big></font>",
         "T 's' Verdana 16 0 #ffffff\nT 'b' Verdana 25 0 #ffffff\n"},
        {"small in small", "<small><small>x</small></small>", "T 'x' Verdana 7.68 0 #ffffff\n"},
        {"anchor",
         "<a href=\"http://example.org/\">go <font color=\"#ff0000\" face=\"Serif\">red</font></a>!",
         "T 'go ' Verdana 12 16 #0000ff http://example.org/\n"
         "T 'red' Serif 12 16 #ff0000 http://example.org/\n"
         "T '!' Verdana 12 0 #ffffff\n"},
        {"anchor without href", "<a>x</a>", "T 'x' Verdana 12 0 #ffffff\n"},
        {"empty font in a coloured one", "<font color=\"#00ff00\">a<font>b</font>c</font>",
         "T 'a' Verdana 12 0 #00ff00\nT 'b' Verdana 12 0 #00ff00\nT 'c' Verdana 12 0 #00ff00\n"},
        {"images",
         "<img/><img src=\"\"/><font color=\"#102030\"><img src=\"p.png\" width=\"-5\" height=\"7\"/></font>"
         "<a href=\"u\"><img src=\"f\" type=\"1\"/></a>",
         "I p.png 0 -1x7 #102030 ''\nI f 1 -1x-1 #0000ff 'u'\n"},
        {"shadow with one offset", "<shadow offsetWidth=\"3\" color=\"#abc\">s</shadow>",
         "T 's' Verdana 12 64 #ffffff shadow #aabbcc 0,0 0\n"},
        {"effects together",
         "<outline color=\"#ff0000\" size=\"2\"><glow "
         "color=\"#00ff00\"><outline>x</outline></glow></outline>",
         "T 'x' Verdana 12 160 #ffffff outline #000000 -1 glow #00ff00\n"},
        {"br between texts", "a<br/>b",
         "T 'a' Verdana 12 0 #ffffff\nN #ffffff\nT 'b' Verdana 12 0 #ffffff\n"},
        {"two br", "a<br/><br/>b",
         "T 'a' Verdana 12 0 #ffffff\nN #ffffff\nN #ffffff\nT 'b' Verdana 12 0 #ffffff\n"},
        {"upper-case tag", "<b>x<B>y</B></b>", "T 'x' Verdana 12 2 #ffffff\nT 'y' Verdana 12 2 #ffffff\n"},
        {"entities", "a &lt;b&gt; &amp; &#65;", "T 'a <b> & A' Verdana 12 0 #ffffff\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RichText* richText = RichText::createWithXML(c.xml);
        // Stops the test on a failed parse, since describe reads through the pointer.
        ASSERT_NE(richText, nullptr);
        EXPECT_EQ(describe(richText), c.elements);
    }
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(RichTextMarkup, AnchorsTakeTheAnchorDefaults) {
    RichText* richText = RichText::create();
    richText->setAnchorFontColor("#00ff00");
    richText->setAnchorTextItalic(true);
    richText->setAnchorTextUnderline(true);
    richText->setAnchorTextOutline(true, gx::Color3B(1, 2, 3), 4);
    ASSERT_TRUE(richText->initWithXML("<a href=\"x\">a</a>", gx::ValueMap()));
    // 53 is 1 + 4 + 16 + 32: italic, underline, link and outline. The setters run before the
    // parse, which reads their values when it meets the anchor.
    EXPECT_EQ(describe(richText), "T 'a' Verdana 12 53 #00ff00 x outline #010203 4\n");
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

// The opening tag is built from the defaults, which a game may fill from outside: quotes
// and tags in them stay text.
TEST(RichTextMarkup, TheOpeningTagEscapesTheDefaults) {
    gx::ValueMap defaults;
    defaults["KEY_FONT_FACE"] = gx::Value("a\" size=\"99\"><b>");
    defaults["KEY_FONT_SIZE"] = gx::Value(14.5f);
    defaults["KEY_FONT_COLOR_STRING"] = gx::Value("#abc");
    RichText* richText = RichText::createWithXML("x", defaults);
    ASSERT_NE(richText, nullptr);
    // The face comes back character for character. The size is 14.5 and not 99, and the flags are
    // 0, so neither the quoted size nor the bold tag inside the face took effect.
    EXPECT_EQ(describe(richText), "T 'x' a\" size=\"99\"><b> 14.5 0 #aabbcc\n");
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(RichTextMarkup, RejectedMarkupFails) {
    // In order: a tag never closed, an attribute without a value, a quote left open and a tag
    // without a name.
    for (const char* xml : {"<b>x", "<b x>y</b>", "<b x=\"1>y</b>", "<>"}) {
        SCOPED_TRACE(xml);
        EXPECT_EQ(RichText::createWithXML(xml), nullptr);
    }
    // Elements read before the error stay; a second call appends.
    RichText* richText = RichText::create();
    EXPECT_TRUE(richText->initWithXML("one"));
    // The unclosed tag at the end fails the call, but "two" was already read: with "one" from the
    // first call that makes two elements.
    EXPECT_FALSE(richText->initWithXML("<b>two</b><i>"));
    EXPECT_EQ(richText->getElements().size(), 2) << describe(richText);
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}
