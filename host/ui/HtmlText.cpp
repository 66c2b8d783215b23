/*
 * Reduces HTML to plain text, a title and a list of links given as byte ranges in that text. One
 * forward pass in read splits the input at each '<': text is decoded and goes to a TextSink, while
 * readTag consumes tags and only their names and href matter. No tree is built, and malformed
 * input is read as far as it goes instead of being refused. Link ranges are taken from the sink as
 * it fills, so they are fitted to the final text at the end.
 */
#include "host/ui/HtmlText.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace host {

namespace {

// Names are lower case because readTag folds them. Both the opening and the closing tag break the
// line; elements not listed here add no break.
const std::unordered_set<std::string> kBlockElements = {
    "address",  "article",    "aside",  "blockquote", "body", "br",    "dd",  "div", "dl", "dt",
    "fieldset", "figcaption", "figure", "footer",     "form", "h1",    "h2",  "h3",  "h4", "h5",
    "h6",       "header",     "hr",     "html",       "li",   "main",  "nav", "ol",  "p",  "pre",
    "section",  "table",      "tbody",  "td",         "th",   "thead", "tr",  "ul"};

bool isSpace(char c) {
    // The no-break space is not included, so one written as an entity survives the collapsing.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char asciiLower(char c) {
    // Bytes from 0x80 up pass unchanged, whatever the locale, so UTF-8 is not damaged.
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

void appendCodePoint(std::string& out, std::uint32_t cp) {
    // Zero, surrogates and values past the Unicode range become the replacement character, so the
    // output stays valid UTF-8.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        // 0xA9 becomes the bytes C2 A9.
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (b < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms of ASCII, so two-byte sequences need no range
    // check further down.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input counts as broken.
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Refuses overlong forms, surrogates such as ED A0 80, and values above 0x10FFFF.
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}

// Decodes the entity at s[i] == '&' into out; answers the bytes it used (1 when it is no
// entity, and the ampersand stays).
std::size_t decodeEntity(std::string_view s, std::size_t i, std::string& out) {
    std::size_t end = i + 1;
    // The name may have at most 11 bytes, so a stray ampersand costs a short scan and not one to
    // the end of the text.
    while (end < s.size() && end - i < 12 && s[end] != ';' && s[end] != '&' && s[end] != '<' &&
           !isSpace(s[end]))
        ++end;
    if (end >= s.size() || s[end] != ';') {
        // Only the ampersand is consumed; the caller goes on with the characters after it, which
        // keeps "a&b" as written.
        out += '&';
        return 1;
    }
    const std::string_view name = s.substr(i + 1, end - i - 1);
    if (!name.empty() && name[0] == '#') {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) {
            out += '&';
            return 1;
        }
        std::uint32_t cp = 0;
        for (char c : digits) {
            int v;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (hex && asciiLower(c) >= 'a' && asciiLower(c) <= 'f')
                v = asciiLower(c) - 'a' + 10;
            else {
                out += '&';
                return 1;
            }
            // Capping at every digit prevents overflow on long numbers, and the cap itself is out
            // of range, so it ends as the replacement character. For "&#x41;" the steps are 4 and
            // 4 * 16 + 1 = 65, and 6 bytes are used.
            cp = std::min<std::uint32_t>(cp * (hex ? 16 : 10) + v, 0x110000);
        }
        appendCodePoint(out, cp);
        return end - i + 1;
    }
    static const std::pair<const char*, std::uint32_t> kNamed[] = {
        {"amp", '&'},   {"lt", '<'},    {"gt", '>'},   {"quot", '"'},
        {"apos", '\''}, {"nbsp", 0xA0}, {"copy", 0xA9}};
    // Names match by exact case; others stay in the text undecoded.
    for (const auto& [entity, cp] : kNamed) {
        if (name == entity) {
            appendCodePoint(out, cp);
            return end - i + 1;
        }
    }
    out += '&';
    return 1;
}

// Text with entities decoded and broken UTF-8 replaced.
std::string decodeText(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '&') {
            // Decoded output is not scanned again: "&amp;lt;" gives "&lt;", not "<".
            i += decodeEntity(s, i, out);
            continue;
        }
        const std::size_t n = utf8Length(s, i);
        if (n == 0) {
            appendCodePoint(out, 0xFFFD);
            // Stepping one byte finds the next valid sequence, at the price of one replacement
            // character per broken byte.
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

struct Tag {
    std::string name;
    bool closing = false;
    std::string href;
    // Tells an empty href, which still opens a link, from a missing one.
    bool hasHref = false;
};

// Reads the tag starting at s[i] == '<' up to its '>'; answers the position after it.
std::size_t readTag(std::string_view s, std::size_t i, Tag& tag) {
    std::size_t p = i + 1;
    if (p < s.size() && s[p] == '/') {
        tag.closing = true;
        ++p;
    }
    // Stopping at '/' lets "<br/>" read as br.
    while (p < s.size() && !isSpace(s[p]) && s[p] != '>' && s[p] != '/')
        tag.name += asciiLower(s[p++]);
    while (p < s.size() && s[p] != '>') {
        if (isSpace(s[p]) || s[p] == '/') {
            ++p;
            continue;
        }
        std::string attribute;
        while (p < s.size() && !isSpace(s[p]) && s[p] != '>' && s[p] != '=' && s[p] != '/')
            attribute += asciiLower(s[p++]);
        while (p < s.size() && isSpace(s[p]))
            ++p;
        std::string_view value;
        if (p < s.size() && s[p] == '=') {
            ++p;
            while (p < s.size() && isSpace(s[p]))
                ++p;
            if (p < s.size() && (s[p] == '"' || s[p] == '\'')) {
                const char quote = s[p++];
                const std::size_t close = s.find(quote, p);
                // A quoted value may contain '>'. Without its closing quote it runs to the end of
                // the input.
                const std::size_t stop = close == std::string_view::npos ? s.size() : close;
                value = s.substr(p, stop - p);
                p = close == std::string_view::npos ? s.size() : close + 1;
            } else {
                const std::size_t start = p;
                // A '/' does not end an unquoted value, so href=/a/b is read whole.
                while (p < s.size() && !isSpace(s[p]) && s[p] != '>')
                    ++p;
                value = s.substr(start, p - start);
            }
        }
        if (attribute.empty() && p < s.size() && s[p] != '>')
            ++p; // a stray '=' or quote: step over it
        // The first href wins. Its entities are decoded too: "?x=1&amp;y=2" becomes "?x=1&y=2".
        if (attribute == "href" && !tag.hasHref) {
            tag.hasHref = true;
            tag.href = decodeText(value);
        }
    }
    return p < s.size() ? p + 1 : s.size();
}

// Collects text with white space collapsed and lines broken by block elements.
class TextSink {
public:
    void text(std::string_view decoded) {
        for (char c : decoded) {
            if (isSpace(c)) {
                // A space is only remembered here and written before the next visible character.
                // It carries over between calls, so "a <b> b</b>" yields "a b" with one space, and
                // white space before a line break disappears.
                _pendingSpace = true;
                continue;
            }
            if (_pendingSpace && !_out.empty() && _out.back() != '\n' && _out.back() != ' ')
                _out += ' ';
            _pendingSpace = false;
            _out += c;
        }
    }
    void lineBreak() {
        _pendingSpace = false;
        // Breaks in a row make one newline, and none is written at the start, so "</p><p>"
        // separates two paragraphs by a single '\n'.
        if (!_out.empty() && _out.back() != '\n')
            _out += '\n';
    }
    std::size_t position() const { return _out.size(); }
    // Writes the space a link's text starts after, so it stays outside the link.
    void flushSpace() {
        if (_pendingSpace && !_out.empty() && _out.back() != '\n')
            _out += ' ';
        _pendingSpace = false;
    }
    std::string take() {
        while (!_out.empty() && _out.back() == '\n')
            _out.pop_back();
        // Moves the text out, so this must be the last use of the sink.
        return std::move(_out);
    }

private:
    std::string _out;
    bool _pendingSpace = false;
};

// Position of the closing tag `</name` (case-insensitive) from `from`, or the end.
std::size_t findClosing(std::string_view s, std::size_t from, std::string_view name) {
    for (std::size_t p = s.find("</", from); p != std::string_view::npos; p = s.find("</", p + 2)) {
        // Later matches lie further right and could not fit either, so the search ends.
        if (p + 2 + name.size() > s.size())
            break;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k)
            same = asciiLower(s[p + 2 + k]) == name[k];
        if (same)
            return p;
    }
    return s.size();
}

} // namespace

HtmlText HtmlText::read(std::string_view html) {
    HtmlText page;
    TextSink sink;
    bool haveTitle = false;
    bool inLink = false;
    Link link;
    std::size_t i = 0;
    auto closeLink = [&] {
        // Makes the call harmless when no link is open, since it runs at "</a>", at each new "<a"
        // and at the end of the input. Links therefore never nest or overlap.
        if (!inLink)
            return;
        inLink = false;
        link.end = sink.position();
        if (link.end > link.begin)
            page.links.push_back(link);
    };
    while (i < html.size()) {
        const std::size_t lt = html.find('<', i);
        const std::size_t stop = lt == std::string_view::npos ? html.size() : lt;
        if (stop > i)
            sink.text(decodeText(html.substr(i, stop - i)));
        if (stop == html.size())
            break;
        i = stop;
        // Must come before the test for '!', which would end a comment at the first '>' inside it.
        // An unterminated comment swallows the rest.
        if (html.compare(i, 4, "<!--") == 0) {
            const std::size_t end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?')) {
            const std::size_t end = html.find('>', i);
            i = end == std::string_view::npos ? html.size() : end + 1;
            continue;
        }
        // For a '<' at the very end the zero byte fails the test below, so it is kept as text.
        const char next = i + 1 < html.size() ? html[i + 1] : '\0';
        if (!(next == '/' || (asciiLower(next) >= 'a' && asciiLower(next) <= 'z'))) {
            sink.text("<"); // a lone '<' is text
            ++i;
            continue;
        }
        Tag tag;
        i = readTag(html, i, tag);
        if (tag.closing) {
            if (tag.name == "a")
                closeLink();
            else if (kBlockElements.count(tag.name))
                sink.lineBreak();
            continue;
        }
        if (tag.name == "script" || tag.name == "style" || tag.name == "title") {
            // The content is skipped up to the closing tag without being parsed, so a '<' in a
            // script starts no tag.
            const std::size_t end = findClosing(html, i, tag.name);
            if (tag.name == "title" && !haveTitle) {
                haveTitle = true;
                // A sink of its own collapses the title's white space while keeping the title out
                // of the page text.
                TextSink title;
                title.text(decodeText(html.substr(i, end - i)));
                page.title = title.take();
            }
            // Searching from the closing tag steps past it; if there was none, end is the input's
            // size and the loop finishes.
            const std::size_t close = html.find('>', end);
            i = close == std::string_view::npos ? html.size() : close + 1;
            continue;
        }
        if (tag.name == "a") {
            // An anchor without href also ends the link before it.
            closeLink();
            if (tag.hasHref) {
                inLink = true;
                link = Link{};
                link.href = tag.href;
                // Must precede position(): in "see <a href=x>this</a>" the space is written first
                // and the link begins at 4.
                sink.flushSpace();
                link.begin = sink.position();
            }
            continue;
        }
        if (kBlockElements.count(tag.name))
            sink.lineBreak();
    }
    closeLink();
    page.text = sink.take();
    for (Link& l : page.links) {
        // take() dropped trailing newlines, so a range may reach past the text. "<a
        // href=x>go<br></a>" records 0 to 3, and the end becomes 2.
        l.end = std::min(l.end, page.text.size());
        l.begin = std::min(l.begin, l.end);
        // The space a link's text starts or ends with belongs to the text around it.
        while (l.begin < l.end && (page.text[l.begin] == ' ' || page.text[l.begin] == '\n'))
            ++l.begin;
        while (l.end > l.begin && (page.text[l.end - 1] == ' ' || page.text[l.end - 1] == '\n'))
            --l.end;
    }
    // Trimming can empty a link that held only a line break. The remaining links keep their order.
    page.links.erase(
        std::remove_if(page.links.begin(), page.links.end(), [](const Link& l) { return l.begin == l.end; }),
        page.links.end());
    return page;
}

} // namespace host
