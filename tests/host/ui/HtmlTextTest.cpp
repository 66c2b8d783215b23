/*
 * Checks how HtmlText::read turns markup into a title, plain text and link ranges, and how
 * WebView::resolveURL joins a link with its page's address. The two are separate steps: read
 * decodes entities in an href but leaves a relative one relative. The cases are tables of
 * independent rows, and a failure prints the row's input.
 */
#include "host/ui/HtmlText.h"
#include "host/ui/WebView.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
    const char* html;
    const char* title;
    const char* text;
};

TEST(HtmlText, TurnsMarkupIntoTitleAndText) {
    // Runs of whitespace shrink to one space and block edges become a newline only between pieces
    // of text, so "<p>a</p><p>b</p>" gives "a\nb" while "<p><p><p>" gives nothing. A no-break
    // space is kept next to an ordinary one. Invalid UTF-8 yields one U+FFFD per byte here, so the
    // cut-off "\xe4\xb8" gives two.
    const TextCase cases[] = {
        {"<html><head><title> Rules  of\nplay </title></head><body><p>a</p><p>b</p></body></html>",
         "Rules of play", "a\nb"},
        // Only the first title counts, and no title reaches the text.
        {"<title>one</title><title>two</title>x", "one", "x"},
        {"<TITLE>Up</TITLE><DIV>a<BR>b</DIV>", "Up", "a\nb"},
        {"a<script>if (1 < 2) document.write('<p>no</p>')</script>b<style>p{}</style>c", "", "abc"},
        {"<SCRIPT type=x>hidden</Script >shown", "", "shown"},
        {"&lt;b&gt; &amp; &quot;q&quot; &#20013;&#x6587; &nbsp;&copy;", "",
         "<b> & \"q\" 中文 \xc2\xa0\xc2\xa9"},
        // Unknown, unterminated and broken entities stay as written; bad code points are U+FFFD.
        {"&bogus; &amp &#xZZ; &#0; &#x110000;", "", "&bogus; &amp &#xZZ; \xef\xbf\xbd \xef\xbf\xbd"},
        {"  many \t spaces\n\nhere  ", "", "many spaces here"},
        {"<!-- <p>gone</p> -->kept<!DOCTYPE html><?xml?>", "", "kept"},
        {"1 < 2 <3", "", "1 < 2 <3"},
        {"bad \xff\xfe utf8 \xe4\xb8", "", "bad \xef\xbf\xbd\xef\xbf\xbd utf8 \xef\xbf\xbd\xef\xbf\xbd"},
        {"<p><p><p>", "", ""},
        {"<title>never closed", "never closed", ""},
        {"<a href=\"x", "", ""},
    };
    for (const TextCase& c : cases) {
        const host::HtmlText page = host::HtmlText::read(c.html);
        EXPECT_EQ(page.title, c.title) << c.html;
        EXPECT_EQ(page.text, c.text) << c.html;
    }
}

TEST(HtmlText, LinksCoverTheirTextOnly) {
    const host::HtmlText page = host::HtmlText::read(
        "<p>Read <a href='terms.html?a=1&amp;b=2'> the terms </a>and "
        "<a HREF=/x>x</a><a name=anchor>not a link</a><a href=\"\"></a></p><a href=open>to the end");
    // Five anchors, three links: the one without an href and the one with an empty href and no
    // text are left out.
    ASSERT_EQ(page.links.size(), 3u);
    // Offsets count bytes of page.text and end is exclusive. "Read " takes five bytes, so the
    // first link runs from 5 to 14; the spaces inside its tag stay outside the range.
    auto textOf = [&](const host::HtmlText::Link& link) {
        return page.text.substr(link.begin, link.end - link.begin);
    };
    EXPECT_EQ(textOf(page.links[0]), "the terms");
    EXPECT_EQ(page.links[0].href, "terms.html?a=1&b=2");
    EXPECT_EQ(textOf(page.links[1]), "x");
    EXPECT_EQ(page.links[1].href, "/x");
    // An anchor that is never closed reaches to the end of the text.
    EXPECT_EQ(textOf(page.links[2]), "to the end");
    EXPECT_EQ(page.text, "Read the terms and xnot a link\nto the end");
}

// A relative path replaces the base's last segment before dots are applied: "../d?x=1" against
// /a/b/c drops c, then b, giving /a/d?x=1. Surplus ".." stops at the root. An href with its own
// scheme comes back as written, apart from outer spaces, and so does one whose base is no address.
TEST(WebView, ResolvesLinksAgainstThePage) {
    const struct {
        const char* base;
        const char* href;
        const char* resolved;
    } cases[] = {
        {"https://h:1/a/b/c?q=1#f", "d", "https://h:1/a/b/d"},
        {"https://h:1/a/b/c", "../d?x=1", "https://h:1/a/d?x=1"},
        {"https://h:1/a/b/c", "../../../d", "https://h:1/d"},
        {"https://h:1/a/b/c", "./", "https://h:1/a/b/"},
        {"https://h:1/a/b/c", "/root", "https://h:1/root"},
        {"https://h:1/a/b/c", "//other/x", "https://other/x"},
        {"https://h:1/a/b/c?q", "?p", "https://h:1/a/b/c?p"},
        {"https://h:1/a/b/c#f", "#g", "https://h:1/a/b/c#g"},
        {"https://h:1", "x", "https://h:1/x"},
        {"https://h:1/a", " quorin://rw?id=3 ", "quorin://rw?id=3"},
        {"https://h:1/a", "HTTP://Elsewhere/", "HTTP://Elsewhere/"},
        {"not an address", "x", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::WebView::resolveURL(c.base, c.href), c.resolved) << c.base << " + " << c.href;
}

} // namespace
