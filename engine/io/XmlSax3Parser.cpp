/*
 * Reads XML by recursive descent, moving one cursor, `at`, through the text and sending events to
 * the handler. parse() loops over the top-level nodes, parseNode() picks the kind of node after a
 * '<', and parseElement() reads a start tag and then parseContents(), which comes back to
 * parseNode() for children. Terminators are written over the input, so a delimiter has to be read
 * before its byte may be replaced. A zero byte counts as the end of the input. xml_sax2_handler
 * sits on the receiving side and gathers attributes until the start tag is complete.
 */
#include "io/XmlSax3Parser.h"

#include <cstdint>
#include <cstring>

namespace rapidxml {

namespace {

const char* const kExpectedQuote = "expected ' or \"";
const char* const kUnexpectedEnd = "unexpected end of data";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c) {
    return c != '\0' && !isSpace(c) && c != '/' && c != '>' && c != '?';
}

// '/' and '>' are left out so that the attribute loop stops there and parseElement() can see how
// the tag ends.
bool isAttributeNameChar(char c) {
    return c != '\0' && !isSpace(c) && c != '!' && c != '/' && c != '<' && c != '=' && c != '>' && c != '?';
}

// The -1 for a character that is no digit ends the digit loop in decode().
int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Writes one to four bytes and returns the place after them: 0xE9 becomes C3 A9. decode() has
// already turned away codes above 0x10FFFF, so four bytes are enough.
char* writeUtf8(char* dest, uint32_t code) {
    if (code < 0x80) {
        *dest++ = char(code);
    } else if (code < 0x800) {
        *dest++ = char(0xC0 | (code >> 6));
        *dest++ = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *dest++ = char(0xE0 | (code >> 12));
        *dest++ = char(0x80 | ((code >> 6) & 0x3F));
        *dest++ = char(0x80 | (code & 0x3F));
    } else {
        *dest++ = char(0xF0 | (code >> 18));
        *dest++ = char(0x80 | ((code >> 12) & 0x3F));
        *dest++ = char(0x80 | ((code >> 6) & 0x3F));
        *dest++ = char(0x80 | (code & 0x3F));
    }
    return dest;
}

} // namespace

// Only remembered here; the element is reported in on_attributes_end(), when its attributes are
// known.
void xml_sax2_handler::on_element_name(char* name, size_t length) {
    _name = name;
    _nameLength = length;
}

// Names and values alternate. They are pointers into the parser's text, not copies.
void xml_sax2_handler::on_attribute(char* name, size_t, char* value, size_t) {
    _attributes.push_back(name);
    _attributes.push_back(value);
}

void xml_sax2_handler::on_attributes_end() {
    // The byte after the name may still be needed by the reader (a space, '/' or '>'),
    // so the name is terminated only for the length of the call.
    const char replaced = _name[_nameLength];
    _name[_nameLength] = '\0';
    // The null is not counted: two attributes make five entries and a count of 4.
    _attributes.push_back(nullptr);
    const size_t count = _attributes.size() - 1;
    on_start_element(_name, _nameLength, _attributes.data(), count);
    // The start tag is reported before any child is read, so one vector serves all levels. The
    // array handed to on_start_element is therefore good only during that call.
    _attributes.clear();
    _name[_nameLength] = replaced;
}

void xml_sax2_handler::on_element_end(char* name, size_t length) {
    on_end_element(name, length);
}

void xml_sax2_handler::on_text(char* text, size_t length) {
    on_characters(text, length);
}

void xml_sax3_parser::parse(char* text, long length) {
    // A parse that threw leaves the depth above zero, so each parse starts it afresh.
    _depth = 0;
    _end = length > 0 ? text + length : text + std::strlen(text);
    char* at = text;
    // Steps over a UTF-8 byte order mark. peek() gives 0 past the end, so a shorter input simply
    // does not match.
    if (peek(at) == '\xEF' && peek(at, 1) == '\xBB' && peek(at, 2) == '\xBF')
        at += 3;
    // Input may end here without an error, even with no element read; the same end inside an
    // element throws.
    for (;;) {
        skipSpace(at);
        const char c = peek(at);
        if (c == '\0')
            return;
        if (c != '<')
            throw parse_error("expected <", at);
        ++at;
        parseNode(at);
    }
}

void xml_sax3_parser::skipSpace(char*& at) const {
    while (isSpace(peek(at)))
        ++at;
}

// `at` is just after a '<'.
void xml_sax3_parser::parseNode(char*& at) {
    auto startsWith = [this](const char* at, const char* word) {
        for (; *word; ++word, ++at)
            if (peek(at) != *word)
                return false;
        return true;
    };
    if (peek(at) == '!') {
        if (startsWith(at, "!--")) {
            at += 3;
            skipPast(at, "-->");
        } else if (startsWith(at, "!DOCTYPE") && isSpace(peek(at, 8))) {
            // Nine characters: "!DOCTYPE" and the white space that has to follow it.
            at += 9;
            skipDoctype(at);
        } else if (startsWith(at, "![CDATA[")) {
            at += 8;
            // The content of a CDATA section is passed over and gives no on_text event.
            skipPast(at, "]]>");
        } else {
            ++at;
            skipPast(at, ">");
        }
        return;
    }
    if (peek(at) == '?') {
        // The declaration and processing instructions are skipped alike.
        ++at;
        skipPast(at, "?>");
        return;
    }
    parseElement(at);
}

// Leaves `at` just behind the terminator. The match is tried afresh at every byte, so "--->" also
// ends a comment: it fails at the first '-' and succeeds at the second.
void xml_sax3_parser::skipPast(char*& at, const char* terminator) {
    const size_t length = std::strlen(terminator);
    for (;;) {
        if (peek(at) == '\0')
            throw parse_error(kUnexpectedEnd, at);
        size_t i = 0;
        while (i < length && peek(at, i) == terminator[i])
            ++i;
        if (i == length) {
            at += length;
            return;
        }
        ++at;
    }
}

// A '>' inside square brackets belongs to a declaration there, not to the DOCTYPE: `<!DOCTYPE a
// [<!ELEMENT b ANY>]>` ends at the last '>'.
void xml_sax3_parser::skipDoctype(char*& at) {
    int depth = 0;
    for (;;) {
        const char c = peek(at);
        if (c == '\0')
            throw parse_error(kUnexpectedEnd, at);
        ++at;
        if (c == '[')
            ++depth;
        else if (c == ']' && depth > 0)
            --depth;
        else if (c == '>' && depth == 0)
            return;
    }
}

void xml_sax3_parser::parseElement(char*& at) {
    char* name = at;
    while (isNameChar(peek(at)))
        ++at;
    if (at == name)
        throw parse_error("expected element name", at);
    const size_t length = size_t(at - name);
    _handler->on_element_name(name, length);
    skipSpace(at);
    parseAttributes(at);
    _handler->on_attributes_end();
    if (peek(at) == '/' && peek(at, 1) == '>') {
        at += 2;
    } else if (peek(at) == '>') {
        ++at;
        // Only elements with an open body count, since `<a/>` does not recurse. A hundred may be
        // open at once; the next one throws.
        if (_depth >= kMaxDepth)
            throw parse_error("elements nested too deeply", at);
        ++_depth;
        parseContents(at);
        --_depth;
    } else {
        throw parse_error("expected >", at);
    }
    // The name can be terminated for good only now: the byte behind it may have been the '/' or
    // '>' tested above.
    name[length] = '\0';
    _handler->on_element_end(name, length);
}

void xml_sax3_parser::parseAttributes(char*& at) {
    while (isAttributeNameChar(peek(at))) {
        char* name = at;
        while (isAttributeNameChar(peek(at)))
            ++at;
        char* nameEnd = at;
        skipSpace(at);
        if (peek(at) != '=')
            throw parse_error("expected =", at);
        *nameEnd = '\0'; // may be the '=' itself, which has been seen
        ++at;
        skipSpace(at);
        const char quote = peek(at);
        if (quote != '\'' && quote != '"')
            throw parse_error(kExpectedQuote, at);
        ++at;
        char* value = at;
        char* valueEnd = decode(at, quote);
        // decode() stops at the quote or at the end of the input, and this tells them apart. It
        // must come before the terminator is written: with no reference in the value, valueEnd is
        // the quote itself.
        if (peek(at) != quote)
            throw parse_error(kExpectedQuote, at);
        *valueEnd = '\0';
        ++at;
        _handler->on_attribute(name, size_t(nameEnd - name), value, size_t(valueEnd - value));
        skipSpace(at);
    }
}

void xml_sax3_parser::parseContents(char*& at) {
    for (;;) {
        char* start = at;
        // White space that runs straight into a '<' gives no text event.
        skipSpace(at);
        char c = peek(at);
        if (c != '<' && c != '\0') {
            // A text run keeps the white space that led into it.
            at = start;
            char* textEnd = decode(at, '<');
            c = peek(at); // read before the terminator may overwrite it
            *textEnd = '\0';
            _handler->on_text(start, size_t(textEnd - start));
        }
        if (c == '\0')
            throw parse_error(kUnexpectedEnd, at);
        // `at` is on a '<' (whose byte a text terminator may have replaced).
        if (peek(at, 1) == '/') {
            at += 2;
            while (isNameChar(peek(at)))
                ++at;
            skipSpace(at);
            if (peek(at) != '>')
                throw parse_error("expected >", at);
            ++at;
            return;
        }
        ++at;
        parseNode(at);
    }
}

// Decodes in place from `at` up to `stop` or the end of the input; returns the end of the
// decoded text and leaves `at` on the stop character.
char* xml_sax3_parser::decode(char*& at, char stop) {
    // dest never overtakes `at`, because a reference is always longer than what it decodes to.
    // Writes therefore land only on bytes already read.
    char* dest = at;
    for (;;) {
        const char c = peek(at);
        if (c == '\0' || c == stop)
            return dest;
        // An '&' that starts no known reference is copied as it stands, so "a & b" comes out
        // unchanged.
        if (c == '&') {
            struct Entity {
                const char* name;
                char value;
            };
            static const Entity kEntities[] = {
                {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
            bool named = false;
            for (const Entity& entity : kEntities) {
                size_t i = 0;
                while (entity.name[i] && peek(at, 1 + i) == entity.name[i])
                    ++i;
                if (!entity.name[i]) {
                    *dest++ = entity.value;
                    // i does not include the '&': for "&lt;" it is 3 and the cursor moves 4.
                    at += 1 + i;
                    named = true;
                    break;
                }
            }
            if (named)
                continue;
            if (peek(at, 1) == '#') {
                // Only a small x marks hexadecimal; "&#X41;" has no decimal digit after the '#'
                // and stays plain text.
                const bool hex = peek(at, 2) == 'x';
                char* digits = at + (hex ? 3 : 2);
                char* p = digits;
                uint32_t code = 0;
                // A code of at most 0x10FFFF times 16 plus 15 still fits in 32 bits, and a larger
                // one is held, so a long run of digits cannot wrap back into the valid range.
                for (int d; (d = digitValue(peek(p), hex)) >= 0; ++p)
                    code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + uint32_t(d); // saturates
                if (p != digits) {
                    if (code > 0x10FFFF)
                        throw parse_error("invalid numeric character entity", at);
                    if (peek(p) != ';')
                        throw parse_error("expected ;", p);
                    dest = writeUtf8(dest, code);
                    at = p + 1;
                    continue;
                }
            }
        }
        *dest++ = *at++;
    }
}

} // namespace rapidxml
