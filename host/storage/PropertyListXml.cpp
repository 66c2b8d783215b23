/*
 * Reads XML property-list text into a PropertyListValue tree and writes such a tree back as XML.
 * Parsing is a single forward pass of recursive descent: one cursor moves through the caller's
 * buffer, markup helpers consume tags and text, and value() picks a converter by tag name,
 * recursing for containers. Writing walks the tree recursively and appends to one string, keeping
 * the path of keys and indexes for its error messages. Both directions share the UTF-8 decoder,
 * the XML character test and the calendar arithmetic. Both stop at the first failure, and the
 * public entry points build into a local first, so the caller's output changes only on success.
 */
#include "host/storage/PropertyListXml.h"

#include "host/app/Failure.h"
#include "host/text/Base64Digit.h"
#include "host/text/CNumericLocale.h"
#include "host/text/Utf8.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <vector>

namespace host {

namespace {

// Bounds the recursion between value(), array() and dictionary(). Each nested element costs stack
// frames, so without a limit a deeply nested document could exhaust the stack.
constexpr int kMaxElementDepth = 512;
// A double for the range limits below; the whole-day arithmetic casts it back to int64_t, which is
// exact for this value.
constexpr double kReferenceDateUnixDays = 11323; // 2001-01-01 in days since 1970-01-01

// The four characters XML counts as white space. Unlike std::isspace this ignores the locale and
// leaves out vertical tab and form feed.
bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Excludes NUL and the other control characters below 0x20 except tab, LF and CR, as well as
// surrogates, 0xFFFE and 0xFFFF. The reader applies it to raw text and to numeric references, and
// the writer to each string, so text the writer accepts also passes the reader's check.
bool isXmlChar(uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Decodes one UTF-8 sequence at p (p < end); returns its length, or 0 when it is malformed.
size_t decodeUtf8(const char* p, const char* end, uint32_t& cp) {
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    const size_t avail = size_t(end - p);
    if (s[0] < 0x80) {
        cp = s[0];
        return 1;
    }
    size_t len;
    uint32_t min;
    // The lead byte gives the length, its payload bits and the smallest code point that needs that
    // length. For C3 A9 the payload is 3, and the loop below makes (3 << 6) | 0x29 = 0xE9.
    if ((s[0] & 0xE0) == 0xC0) {
        len = 2, cp = s[0] & 0x1F, min = 0x80;
    } else if ((s[0] & 0xF0) == 0xE0) {
        len = 3, cp = s[0] & 0x0F, min = 0x800;
    } else if ((s[0] & 0xF8) == 0xF0) {
        len = 4, cp = s[0] & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads s[1] to s[len - 1] without looking at the end again.
    if (avail < len)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), values past the Unicode
    // range and encoded surrogates such as ED A0 80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Howard Hinnant's civil-date algorithms, in days since 1970-01-01.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so January and February belong to the year before and a leap day
    // falls at the end of the year. 2001-01-01 becomes year 2000, day 306, which gives 5 * 146097
    // + 306 - 719468 = 11323.
    y -= m <= 2;
    // Rounds the division down for negative years too, which keeps yoe within 0 to 399. Plain
    // integer division would round towards zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// The inverse of daysFromCivil. For 11323, z becomes 730791, so era is 5 and doe is 306; that
// gives year 2000 and mp 10 in the March-based count, which the last lines turn into 2001-01-01.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes the leap days out of the day count before dividing by 365. Without this the last days
    // of some years would land in the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Needs m from 1 to 12, because it indexes the table with m - 1. The date reader checks the month
// earlier in the same condition for this reason.
unsigned daysInMonth(int64_t y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// The range a date element can spell: from 0001-01-01 up to (not including) 10000-01-01.
double firstDateSeconds() {
    // Year 1 begins 719162 days before 1970, so this is (-719162 - 11323) * 86400 = -63113904000
    // seconds.
    return (double(daysFromCivil(1, 1, 1)) - kReferenceDateUnixDays) * 86400.0;
}
double endDateSeconds() {
    return (double(daysFromCivil(10000, 1, 1)) - kReferenceDateUnixDays) * 86400.0;
}

// Strips XML white space from both ends, so numbers and dates may stand on lines of their own
// inside their element. Strings do not go through here and keep their spaces.
std::string trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isXmlSpace(text[begin]))
        ++begin;
    while (end > begin && isXmlSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Holds one cursor, _p, into a buffer it does not own, which must outlive the reader. The helpers
// report failure by returning false after recording a reason, and callers pass that straight up,
// so nothing tries to resume after an error.
class XmlReader {
public:
    XmlReader(const uint8_t* bytes, size_t size, std::string* reason)
        : _begin(reinterpret_cast<const char*>(bytes)), _p(_begin), _end(_begin + size), _reason(reason) {}

    bool run(PropertyListValue& out) {
        // A leading UTF-8 byte order mark is not part of the document. Left in place it would be
        // taken for text before the root element.
        if (_end - _p >= 3 && std::memcmp(_p, "\xEF\xBB\xBF", 3) == 0)
            _p += 3;
        // The white space test keeps a processing instruction whose name merely begins with "xml",
        // such as <?xml-stylesheet ...?>, from being read as the declaration. misc() skips that
        // one.
        if (lookingAt("<?xml") && (_end - _p > 5 && isXmlSpace(_p[5])) && !declaration())
            return false;
        if (!misc(true))
            return false;
        if (_p >= _end || *_p != '<')
            return fail("expected the root element");
        std::string name;
        bool empty;
        if (!startTag(name, empty))
            return false;
        // The plist wrapper is optional: a document whose root is itself a value, such as <dict>,
        // is read as well. Its attributes, including the version, are skipped without being looked
        // at.
        if (name == "plist") {
            if (empty)
                return fail("the plist element is empty");
            if (!misc(false))
                return false;
            if (lookingAt("</"))
                return fail("the plist element is empty");
            std::string child;
            bool childEmpty;
            if (!startTag(child, childEmpty) || !value(child, childEmpty, 1, out))
                return false;
            if (!misc(false))
                return false;
            // Tested before the end tag so that a truncated document is reported as unterminated.
            // Whatever else stands here, an element or text, counts as a second value.
            if (_p >= _end)
                return fail("unterminated element <plist>");
            if (!lookingAt("</"))
                return fail("the plist element holds more than one value");
            if (!endTag("plist"))
                return false;
        } else if (!value(name, empty, 0, out)) {
            return false;
        }
        if (!misc(false))
            return false;
        if (_p != _end)
            return fail("unexpected content after the root element");
        return true;
    }

private:
    // Counts lines only when an error occurs, so normal parsing pays nothing for it. The line
    // comes from where _p stands at that moment, which is why helpers leave the cursor near the
    // problem.
    bool fail(const std::string& message) {
        int line = 1;
        for (const char* q = _begin; q < _p && q < _end; ++q)
            line += *q == '\n';
        return host::fail(_reason, "XML property list, line " + std::to_string(line) + ": " + message);
    }

    // Checks the remaining length first, so it can be called at any cursor position up to the end
    // of the buffer and simply answers false there.
    bool lookingAt(const char* text) const {
        const size_t n = std::strlen(text);
        return size_t(_end - _p) >= n && std::memcmp(_p, text, n) == 0;
    }

    void skipSpace() {
        while (_p < _end && isXmlSpace(*_p))
            ++_p;
    }

    // On success the cursor stands just after the terminator. On failure it does not move, so the
    // error names the line where the unclosed construct began.
    bool skipPast(const char* terminator, const char* what) {
        const size_t n = std::strlen(terminator);
        for (const char* q = _p; size_t(_end - q) >= n; ++q) {
            if (std::memcmp(q, terminator, n) == 0) {
                _p = q + n;
                return true;
            }
        }
        return fail(std::string("unterminated ") + what);
    }

    // <?xml version="1.0" encoding="..."?>: only UTF-8 is read.
    bool declaration() {
        const char* start = _p;
        if (!skipPast("?>", "XML declaration"))
            return false;
        const std::string decl(start, _p);
        // No encoding attribute means UTF-8, the XML default. The value is the text between the
        // next quote of either kind and its match, compared without regard to case. us-ascii
        // passes because ASCII is a subset of UTF-8.
        const size_t at = decl.find("encoding");
        if (at == std::string::npos)
            return true;
        const size_t quote = decl.find_first_of("\"'", at);
        if (quote == std::string::npos)
            return fail("malformed XML declaration");
        const size_t close = decl.find(decl[quote], quote + 1);
        if (close == std::string::npos)
            return fail("malformed XML declaration");
        std::string encoding = decl.substr(quote + 1, close - quote - 1);
        for (char& c : encoding)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (encoding != "utf-8" && encoding != "utf8" && encoding != "us-ascii")
            return fail("unsupported encoding \"" + encoding + "\"; only UTF-8 is read");
        return true;
    }

    // Whitespace, comments, processing instructions and (before the root) one DOCTYPE.
    bool misc(bool allowDoctype) {
        // Stops with true at the first thing it does not skip, which may be a tag, text or the end
        // of input; the caller decides whether that is acceptable.
        for (;;) {
            skipSpace();
            if (lookingAt("<!--")) {
                if (!skipPast("-->", "comment"))
                    return false;
            } else if (lookingAt("<?")) {
                if (!skipPast("?>", "processing instruction"))
                    return false;
            } else if (allowDoctype && lookingAt("<!DOCTYPE")) {
                if (!doctype())
                    return false;
                // Allows one DOCTYPE. A second one is left for the caller, whose tag parser then
                // rejects it.
                allowDoctype = false;
            } else {
                return true;
            }
        }
    }

    // Finds the closing '>' without interpreting the content. A '>' inside quotes or inside the
    // [...] internal subset does not count, so <!DOCTYPE plist [<!ELEMENT a ANY>]> ends at the
    // last character. Entities declared there are not recorded, so entity() reports them as
    // unknown.
    bool doctype() {
        int brackets = 0;
        char quote = 0;
        for (const char* q = _p + 9; q < _end; ++q) {
            if (quote) {
                quote = *q == quote ? 0 : quote;
            } else if (*q == '"' || *q == '\'') {
                quote = *q;
            } else if (*q == '[') {
                ++brackets;
            } else if (*q == ']') {
                --brackets;
            } else if (*q == '>' && brackets <= 0) {
                _p = q + 1;
                return true;
            }
        }
        return fail("unterminated DOCTYPE");
    }

    // Reads up to a delimiter instead of checking the characters of the name. Unknown element
    // names are caught later by value(), and attribute names are used only in error messages.
    bool name(std::string& out) {
        const char* start = _p;
        while (_p < _end && !isXmlSpace(*_p) && *_p != '>' && *_p != '/' && *_p != '=' && *_p != '<')
            ++_p;
        if (_p == start)
            return fail("expected an element name");
        out.assign(start, _p);
        return true;
    }

    // At '<': reads the name and skips the attributes; `empty` tells a "<x/>" element.
    bool startTag(std::string& tag, bool& empty) {
        ++_p;
        if (!name(tag))
            return false;
        for (;;) {
            skipSpace();
            if (_p >= _end)
                return fail("unterminated tag <" + tag + ">");
            if (*_p == '>') {
                ++_p;
                empty = false;
                return true;
            }
            if (lookingAt("/>")) {
                _p += 2;
                empty = true;
                return true;
            }
            std::string attribute;
            if (!name(attribute))
                return false;
            skipSpace();
            if (_p >= _end || *_p != '=')
                return fail("attribute " + attribute + " has no value");
            ++_p;
            skipSpace();
            if (_p >= _end || (*_p != '"' && *_p != '\''))
                return fail("attribute " + attribute + " is not quoted");
            const char quote = *_p++;
            // The quoted value is skipped as a unit, so '>' or "/>" inside it does not end the
            // tag.
            while (_p < _end && *_p != quote) {
                if (*_p == '<')
                    return fail("'<' inside attribute " + attribute);
                ++_p;
            }
            if (_p >= _end)
                return fail("unterminated attribute " + attribute);
            ++_p;
        }
    }

    // Steps over "</", which the caller has already seen. Names must match exactly, including
    // case; white space is accepted between the name and '>'.
    bool endTag(const std::string& tag) {
        _p += 2;
        std::string closing;
        if (!name(closing))
            return false;
        if (closing != tag)
            return fail("</" + closing + "> closes <" + tag + ">");
        skipSpace();
        if (_p >= _end || *_p != '>')
            return fail("unterminated end tag </" + closing + ">");
        ++_p;
        return true;
    }

    bool entity(std::string& out) {
        // Looks for the semicolon in the next 32 bytes only, '&' included. A stray '&' is
        // therefore reported at once instead of being paired with a semicolon far away in the
        // document.
        const char* semicolon =
            static_cast<const char*>(std::memchr(_p, ';', size_t(std::min<ptrdiff_t>(_end - _p, 32))));
        if (!semicolon)
            return fail("unterminated entity reference");
        const std::string ref(_p + 1, semicolon);
        if (ref == "lt") {
            out += '<';
        } else if (ref == "gt") {
            out += '>';
        } else if (ref == "amp") {
            out += '&';
        } else if (ref == "quot") {
            out += '"';
        } else if (ref == "apos") {
            out += '\'';
        } else if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const char* digits = ref.c_str() + (hex ? 2 : 1);
            const char* digitsEnd = ref.c_str() + ref.size();
            uint32_t cp = 0;
            auto result = std::from_chars(digits, digitsEnd, cp, hex ? 16 : 10);
            // The whole reference must be digits and must fit, so "&#;", "&#12z;" and an
            // overflowing number all fail. &#0; parses but is refused by isXmlChar.
            if (digits == digitsEnd || result.ec != std::errc() || result.ptr != digitsEnd || !isXmlChar(cp))
                return fail("invalid character reference &" + ref + ";");
            appendUtf8(out, cp);
        } else {
            return fail("unknown entity &" + ref + ";");
        }
        _p = semicolon + 1;
        return true;
    }

    // Appends text from _p up to `stop` (exclusive), checking UTF-8 and the XML character set;
    // line ends are normalised to "\n" the way every XML reader does.
    bool characters(const char* stop, std::string& out) {
        while (_p < stop) {
            const unsigned char c = static_cast<unsigned char>(*_p);
            if (c == '\r') {
                out += '\n';
                ++_p;
                // CR LF becomes one newline and a lone CR becomes one too, so "a\r\n\rb" reads as
                // "a\n\nb". A CR spelled &#13; goes through entity() instead and survives.
                if (_p < stop && *_p == '\n')
                    ++_p;
                continue;
            }
            uint32_t cp;
            // Decodes against stop and not the end of the buffer, so a sequence cut off by markup
            // is malformed and cannot swallow the '<' that follows.
            const size_t len = decodeUtf8(_p, stop, cp);
            if (len == 0)
                return fail("text is not valid UTF-8");
            if (!isXmlChar(cp))
                return fail("text holds a character XML does not allow");
            out.append(_p, len);
            _p += len;
        }
        return true;
    }

    // The text content of a leaf element, up to and including its end tag.
    bool text(const std::string& tag, bool empty, std::string& out) {
        if (empty)
            return true;
        // Collects plain runs, references and CDATA into one string, so "a<!--x-->b" gives "ab".
        // Each pass either consumes something or returns, and out is left as it was for a "<x/>"
        // element.
        for (;;) {
            const char* next = _p;
            while (next < _end && *next != '<' && *next != '&')
                ++next;
            if (!characters(next, out))
                return false;
            if (_p >= _end)
                return fail("unterminated element <" + tag + ">");
            if (*_p == '&') {
                if (!entity(out))
                    return false;
            } else if (lookingAt("<![CDATA[")) {
                _p += 9;
                const char* start = _p;
                // The end of the section is found first, then the cursor goes back so that
                // characters() can check and copy the content. Nothing in it is treated as markup
                // or as an entity; the 3 taken off below is the length of "]]>".
                if (!skipPast("]]>", "CDATA section"))
                    return false;
                const char* after = _p;
                _p = start;
                if (!characters(after - 3, out))
                    return false;
                _p = after;
            } else if (lookingAt("<!--")) {
                if (!skipPast("-->", "comment"))
                    return false;
            } else if (lookingAt("<?")) {
                if (!skipPast("?>", "processing instruction"))
                    return false;
            } else if (lookingAt("</")) {
                return endTag(tag);
            } else {
                return fail("unexpected element inside <" + tag + ">");
            }
        }
    }

    // Skips whitespace and comments between children; anything else textual is an error.
    bool between(const std::string& tag) {
        // After success the cursor is at '<', so the caller can go on to test for an end tag or
        // read a start tag.
        if (!misc(false))
            return false;
        if (_p >= _end)
            return fail("unterminated element <" + tag + ">");
        if (*_p != '<')
            return fail("unexpected text inside <" + tag + ">");
        return true;
    }

    // Expects the start tag to have been consumed and, on success, has consumed the matching end
    // tag. depth is 0 for a bare root and 1 for the value inside plist; containers pass depth + 1.
    bool value(const std::string& tag, bool empty, int depth, PropertyListValue& out) {
        if (depth > kMaxElementDepth)
            return fail("elements nest deeper than " + std::to_string(kMaxElementDepth) + " levels");
        if (tag == "dict")
            return dictionary(empty, depth, out);
        if (tag == "array")
            return array(empty, depth, out);
        if (tag == "true" || tag == "false") {
            std::string content;
            if (!text(tag, empty, content))
                return false;
            if (!trimmed(content).empty())
                return fail("<" + tag + "> must be empty");
            out = PropertyListValue(tag == "true");
            return true;
        }
        // Refused before the content is read, so the message names the unknown element and not
        // something inside it.
        if (tag != "string" && tag != "integer" && tag != "real" && tag != "date" && tag != "data")
            return fail("unknown element <" + tag + ">");
        std::string content;
        // An empty element gives empty content. <string/> and <data/> are then valid empty values,
        // while <integer/>, <real/> and <date/> fail in their converters.
        if (!text(tag, empty, content))
            return false;
        if (tag == "string") {
            out = PropertyListValue(std::move(content));
            return true;
        }
        if (tag == "integer")
            return integer(content, out);
        if (tag == "real")
            return real(content, out);
        if (tag == "date")
            return date(content, out);
        return data(content, out);
    }

    bool dictionary(bool empty, int depth, PropertyListValue& out) {
        PropertyListValue::Dictionary entries;
        if (!empty) {
            for (;;) {
                if (!between("dict"))
                    return false;
                if (lookingAt("</")) {
                    if (!endTag("dict"))
                        return false;
                    break;
                }
                std::string tag;
                bool tagEmpty;
                if (!startTag(tag, tagEmpty))
                    return false;
                if (tag != "key")
                    return fail("expected <key> inside <dict>, found <" + tag + ">");
                std::string key;
                // The second call allows comments and white space between a key and its value, and
                // leaves the cursor at '<' for the checks that follow.
                if (!text("key", tagEmpty, key) || !between("dict"))
                    return false;
                if (lookingAt("</"))
                    return fail("key \"" + key + "\" has no value");
                if (!startTag(tag, tagEmpty))
                    return false;
                // Two keys in a row mean that the first has no value. Without this check the
                // message would be about an unknown element <key>.
                if (tag == "key")
                    return fail("key \"" + key + "\" has no value");
                PropertyListValue item;
                if (!value(tag, tagEmpty, depth + 1, item))
                    return false;
                entries[key] = std::move(item); // a repeated key: the last one wins
            }
        }
        out = PropertyListValue(std::move(entries));
        return true;
    }

    bool array(bool empty, int depth, PropertyListValue& out) {
        PropertyListValue::Array items;
        if (!empty) {
            for (;;) {
                if (!between("array"))
                    return false;
                if (lookingAt("</")) {
                    if (!endTag("array"))
                        return false;
                    break;
                }
                std::string tag;
                bool tagEmpty;
                if (!startTag(tag, tagEmpty))
                    return false;
                if (tag == "key")
                    return fail("<key> inside <array>");
                // The child is parsed directly into its slot. The reference stays valid because
                // items does not grow until value() has returned.
                items.emplace_back();
                if (!value(tag, tagEmpty, depth + 1, items.back()))
                    return false;
            }
        }
        out = PropertyListValue(std::move(items));
        return true;
    }

    bool integer(const std::string& content, PropertyListValue& out) {
        const std::string text = trimmed(content);
        const char* p = text.c_str();
        const char* e = p + text.size();
        // Hexadecimal takes no sign and is read as unsigned, so sixteen F digits give 2^64-1 and
        // not -1. A bare "0x" goes to the decimal path and fails there at the 'x'.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            uint64_t value;
            auto result = std::from_chars(p + 2, e, value, 16);
            if (result.ec != std::errc() || result.ptr != e)
                return fail("invalid <integer> \"" + text + "\"");
            out = PropertyListValue::unsignedInteger(value);
            return true;
        }
        const bool negative = p < e && *p == '-';
        // The sign is taken off by hand because std::from_chars accepts neither '+' nor '-' for an
        // unsigned type. For the same reason a second sign, as in "+-5", is rejected.
        if (p < e && (*p == '-' || *p == '+'))
            ++p;
        uint64_t magnitude;
        auto result = std::from_chars(p, e, magnitude, 10);
        // Malformed text and numbers that are too large get separate messages. Overflow is let
        // through here because from_chars still consumes all the digits, and the next check
        // reports it.
        if (p == e || result.ptr != e ||
            (result.ec != std::errc() && result.ec != std::errc::result_out_of_range))
            return fail("invalid <integer> \"" + text + "\"");
        // A negative magnitude may reach 2^63, one more than the largest positive int64_t, since
        // -2^63 is representable.
        if (result.ec == std::errc::result_out_of_range || (negative && magnitude > (uint64_t(1) << 63)))
            return fail("<integer> \"" + text + "\" does not fit in 64 bits");
        if (negative)
            out = PropertyListValue(int64_t(0 - magnitude)); // two's complement, also for -2^63
        else
            out = PropertyListValue::unsignedInteger(magnitude);
        return true;
    }

    bool real(const std::string& content, PropertyListValue& out) {
        const std::string text = trimmed(content);
        // Property lists always spell reals with a dot, whatever locale the process runs in.
        const locale_t locale = cNumericLocale();
        if (locale == static_cast<locale_t>(nullptr))
            return fail("cannot read <real> \"" + text + "\": no C locale");
        char* stop = nullptr;
        const double value = strtod_l(text.c_str(), &stop, locale);
        // strtod_l has to consume the whole text, so "1,5" fails at the comma. It also reads the
        // "inf", "-inf" and "nan" that shortest() writes. The result is a Double in every case,
        // also for a value that was written from a Float.
        if (text.empty() || stop != text.c_str() + text.size())
            return fail("invalid <real> \"" + text + "\"");
        out = PropertyListValue(value);
        return true;
    }

    // YYYY[-MM[-DD[THH[:MM[:SS]]]]]Z, in UTC.
    bool date(const std::string& content, PropertyListValue& out) {
        const std::string text = trimmed(content);
        // Fields left out keep these defaults, so "2024Z" means 2024-01-01T00:00:00Z.
        unsigned field[6] = {0, 1, 1, 0, 0, 0};
        const char separators[] = {0, '-', '-', 'T', ':', ':'};
        size_t pos = 0;
        int fields = 0;
        for (int i = 0; i < 6; ++i) {
            if (i > 0) {
                // A missing separator ends the fields early. The check after the loop then
                // requires that exactly one character, 'Z', is left, which catches a wrong
                // separator as well as trailing text.
                if (pos >= text.size() || text[pos] != separators[i])
                    break;
                ++pos;
            }
            const size_t width = i == 0 ? 4 : 2;
            if (pos + width > text.size())
                return fail("invalid <date> \"" + text + "\"");
            unsigned number = 0;
            for (size_t k = 0; k < width; ++k) {
                const char c = text[pos + k];
                if (c < '0' || c > '9')
                    return fail("invalid <date> \"" + text + "\"");
                number = number * 10 + unsigned(c - '0');
            }
            field[i] = number;
            pos += width;
            ++fields;
        }
        if (fields == 0 || pos + 1 != text.size() || text[pos] != 'Z')
            return fail("invalid <date> \"" + text + "\"");
        // The order matters: the month is checked before daysInMonth() uses it. A leap second, 60,
        // is refused.
        if (field[0] < 1 || field[1] < 1 || field[1] > 12 || field[2] < 1 ||
            field[2] > daysInMonth(field[0], field[1]) || field[3] > 23 || field[4] > 59 || field[5] > 59)
            return fail("<date> \"" + text + "\" is not a valid date");
        // Days are counted from the reference date, so "2001-01-02T00:00:01Z" is day 1 and gives
        // 86401 seconds. Earlier dates come out negative.
        const int64_t days = daysFromCivil(field[0], field[1], field[2]) - int64_t(kReferenceDateUnixDays);
        out =
            PropertyListValue::date(double(days) * 86400.0 + field[3] * 3600.0 + field[4] * 60.0 + field[5]);
        return true;
    }

    bool data(const std::string& content, PropertyListValue& out) {
        PropertyListValue::Bytes bytes;
        uint32_t bits = 0;
        int count = 0, padding = 0;
        // Gathers six bits per digit and emits three bytes for every four digits. White space may
        // stand anywhere, which allows wrapped and indented lines; a digit after '=' is an error.
        for (char c : content) {
            if (isXmlSpace(c))
                continue;
            if (c == '=') {
                ++padding;
                continue;
            }
            const int v = base64DigitValue(static_cast<unsigned char>(c));
            if (v < 0 || padding > 0)
                return fail("<data> is not valid base64");
            bits = (bits << 6) | uint32_t(v);
            if (++count % 4 == 0) {
                bytes.push_back(uint8_t(bits >> 16));
                bytes.push_back(uint8_t(bits >> 8));
                bytes.push_back(uint8_t(bits));
                bits = 0;
            }
        }
        const int rest = count % 4;
        // One leftover digit holds only six bits, too few for a byte. Padding may be missing
        // altogether, but when present it must complete the group of four: two digits with "==" or
        // three with "=".
        if (rest == 1 || padding > 2 || (padding > 0 && rest + padding != 4))
            return fail("<data> is not valid base64");
        // Two digits hold 12 bits, of which the low 4 are filler; three hold 18, with 2 of filler.
        // "TWE=" gives bits 79236, so 79236 >> 10 is 77 and the low byte of 79236 >> 2 is 97, the
        // bytes of "Ma".
        if (rest == 2) {
            bytes.push_back(uint8_t(bits >> 4));
        } else if (rest == 3) {
            bytes.push_back(uint8_t(bits >> 10));
            bytes.push_back(uint8_t(bits >> 2));
        }
        out = PropertyListValue(std::move(bytes));
        return true;
    }

    // _p moves between _begin, kept for counting lines, and _end. Text is copied out of the
    // buffer, so the parsed value does not point into it.
    const char* _begin;
    const char* _p;
    const char* _end;
    std::string* _reason;
};

// Appends to a string owned by the caller while walking the tree. After a failure that string
// holds a partial document, so it should be discarded, as PropertyListXml::write does with its
// local.
class XmlWriter {
public:
    XmlWriter(std::string& out, std::string* reason) : _out(out), _reason(reason) {}

    bool run(const PropertyListValue& value) {
        _out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n";
        if (!write(value, 0))
            return false;
        _out += "</plist>\n";
        return true;
    }

private:
    // Names the failing value by its path, for example "/items/2" for the third element under the
    // key "items", or "/" for the root.
    bool fail(const std::string& message) {
        std::string where;
        for (const std::string& part : _path)
            where += "/" + part;
        return host::fail(_reason, message + " at " + (where.empty() ? "/" : where));
    }

    void indent(int level) { _out.append(size_t(level), '\t'); }

    bool escaped(const std::string& text) {
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            uint32_t cp;
            const size_t len = decodeUtf8(p, end, cp);
            if (len == 0)
                return fail("text is not valid UTF-8");
            if (!isXmlChar(cp))
                return fail("text holds a control character that XML cannot carry");
            // '>' is escaped too, which keeps the sequence "]]>" out of the text. Quotes need no
            // escape because this text goes between tags and not into attributes.
            switch (cp) {
            case '&':
                _out += "&amp;";
                break;
            case '<':
                _out += "&lt;";
                break;
            case '>':
                _out += "&gt;";
                break;
            case '\r':
                _out += "&#13;"; // a literal CR would come back as LF
                break;
            default:
                _out.append(p, len);
            }
            p += len;
        }
        return true;
    }

    // Only the text is escaped. The tag goes out as it is, so it must be a literal element name.
    bool element(const char* tag, const std::string& text, int level) {
        indent(level);
        _out += '<';
        _out += tag;
        _out += '>';
        if (!escaped(text))
            return false;
        _out += "</";
        _out += tag;
        _out += ">\n";
        return true;
    }

    // Produces the shortest digits that read back to the same T, so the type matters: a float 0.1
    // gives "0.1", while the same value widened to double would give "0.10000000149011612".
    // std::to_chars ignores the locale, so the separator is a dot. NaN and infinities are spelled
    // out first to fix their form.
    template <typename T> static std::string shortest(T value) {
        if (std::isnan(value))
            return "nan";
        if (std::isinf(value))
            return value > 0 ? "inf" : "-inf";
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }

    bool date(double seconds, int level) {
        // Has to come before the conversion to int64_t, which is undefined for NaN, infinities and
        // values out of range. It also keeps the year to four digits, as the reader requires.
        if (!std::isfinite(seconds) || seconds < firstDateSeconds() || seconds >= endDateSeconds())
            return fail("date is outside the years 1 to 9999");
        // Whole seconds, as the XML form has no fraction.
        const int64_t total = int64_t(std::floor(seconds));
        int64_t days = total / 86400;
        int64_t rest = total % 86400;
        // Division rounds towards zero, so times before 2001 leave a negative remainder. For -0.5
        // the floor is -1: days 0 and rest -1 become days -1 and rest 86399, written as
        // 2000-12-31T23:59:59Z.
        if (rest < 0) {
            rest += 86400;
            --days;
        }
        int64_t y;
        unsigned m, d;
        civilFromDays(days + int64_t(kReferenceDateUnixDays), y, m, d);
        char buffer[64]; // the year is 1 to 9999, but the compiler cannot know
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ",
                      static_cast<long long>(y), m, d, static_cast<long long>(rest / 3600),
                      static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
        return element("date", buffer, level);
    }

    void data(const PropertyListValue::Bytes& bytes, int level) {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        indent(level);
        _out += "<data>\n";
        std::string line;
        for (size_t i = 0; i < bytes.size(); i += 3) {
            const uint32_t b0 = bytes[i];
            // Bytes missing from the last group count as zero, and '=' takes the place of the
            // digits that would hold nothing but that filler. A single byte 0x4D gives "TQ==".
            const uint32_t b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
            const uint32_t b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
            const uint32_t bits = b0 << 16 | b1 << 8 | b2;
            line += alphabet[bits >> 18];
            line += alphabet[(bits >> 12) & 63];
            line += i + 1 < bytes.size() ? alphabet[(bits >> 6) & 63] : '=';
            line += i + 2 < bytes.size() ? alphabet[bits & 63] : '=';
            // A line is full after 19 groups of four digits, which is 57 bytes. The reader skips
            // the line breaks and tabs added here.
            if (line.size() >= 76) {
                indent(level);
                _out += line + "\n";
                line.clear();
            }
        }
        if (!line.empty()) {
            indent(level);
            _out += line + "\n";
        }
        indent(level);
        _out += "</data>\n";
    }

    // Writes one value as complete lines, indented by level tabs. The root has level 0, so it
    // lines up with the plist tags.
    bool write(const PropertyListValue& value, int level) {
        using Kind = PropertyListValue::Kind;
        switch (value.kind()) {
        case Kind::Null:
            return fail("a null value cannot be written to a property list");
        case Kind::Boolean:
            indent(level);
            _out += value.toBool() ? "<true/>\n" : "<false/>\n";
            return true;
        case Kind::Integer:
            return element("integer",
                           value.isUnsignedLarge() ? std::to_string(value.toUInt64())
                                                   : std::to_string(value.toInt64()),
                           level);
        case Kind::Float:
            // Reads the value back as a float so that shortest() works at 32-bit precision.
            return element("real", shortest(value.toFloat()), level);
        case Kind::Double:
            return element("real", shortest(value.toDouble()), level);
        case Kind::String:
            return element("string", value.string(), level);
        case Kind::Data:
            data(value.data(), level);
            return true;
        case Kind::Date:
            return date(value.dateSeconds(), level);
        case Kind::Array:
            if (value.array().empty()) {
                indent(level);
                _out += "<array/>\n";
                return true;
            }
            indent(level);
            _out += "<array>\n";
            for (size_t i = 0; i < value.array().size(); ++i) {
                _path.push_back(std::to_string(i));
                // On failure the step stays on _path, which does no harm because the message has
                // been built and the whole run ends.
                if (!write(value.array()[i], level + 1))
                    return false;
                _path.pop_back();
            }
            indent(level);
            _out += "</array>\n";
            return true;
        case Kind::Uid:
            // The XML form of a reference: a one-entry dictionary, as keyed archives write it.
            indent(level);
            _out += "<dict>\n";
            // The reader does not turn this form back into a Uid: it comes back as a dictionary
            // with one integer entry.
            if (!element("key", "CF$UID", level + 1) ||
                !element("integer", std::to_string(value.uidIndex()), level + 1))
                return false;
            indent(level);
            _out += "</dict>\n";
            return true;
        case Kind::Dictionary:
            if (value.dictionary().empty()) {
                indent(level);
                _out += "<dict/>\n";
                return true;
            }
            indent(level);
            _out += "<dict>\n";
            // std::map iterates in key order, so equal dictionaries give the same text, whatever
            // order their entries were added or read in.
            for (const auto& entry : value.dictionary()) {
                // Pushed before the key is written, so an error in the key text itself is reported
                // with that key in the path.
                _path.push_back(entry.first);
                if (!element("key", entry.first, level + 1) || !write(entry.second, level + 1))
                    return false;
                _path.pop_back();
            }
            indent(level);
            _out += "</dict>\n";
            return true;
        }
        return fail("unknown value kind");
    }

    std::string& _out;
    std::string* _reason;
    // Keys and array indexes from the root to the value being written, used only by fail().
    std::vector<std::string> _path;
};

} // namespace

// The bytes are read only during this call and need no terminating NUL, as each scan is bounded by
// size.
bool PropertyListXml::parse(const uint8_t* bytes, size_t size, PropertyListValue& out, std::string* reason) {
    PropertyListValue result;
    XmlReader reader(bytes, size, reason);
    if (!reader.run(result))
        return false;
    out = std::move(result);
    return true;
}

// A value that cannot be expressed, such as a Null anywhere in the tree, a date out of range or
// text with a control character, makes the whole write fail.
bool PropertyListXml::write(const PropertyListValue& value, std::string& out, std::string* reason) {
    std::string text;
    XmlWriter writer(text, reason);
    if (!writer.run(value))
        return false;
    out = std::move(text);
    return true;
}

} // namespace host
