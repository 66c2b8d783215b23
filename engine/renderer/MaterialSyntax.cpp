/*
 * Checks the text of a material file for malformed properties and unbalanced braces, and gives a
 * line number and a reason when it finds one. A Scanner cuts the text into lines and counts line
 * feeds, while check sorts each line into comment, property, closing brace or block header. The
 * header lines of open blocks are kept on a stack, so a stray '}' and an unclosed block can both
 * be detected.
 */
#include "renderer/MaterialSyntax.h"

#include <cstring>
#include <vector>

namespace gx {

namespace {

// The property reader's own limits and white space; lines are cut where it cuts them.
const size_t kMaxLine = 2047;
const char* const kWhiteSpace = " \t\n\v\f\r";

bool isWhiteSpace(char c) {
    // strchr also finds the terminating zero of kWhiteSpace, so without the first test a zero byte
    // would pass as white space.
    return c != '\0' && std::strchr(kWhiteSpace, c) != nullptr;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Walks the text line by line the way the property reader does, counting line feeds.
class Scanner {
public:
    Scanner(const char* text, size_t size) : _text(text), _size(size) {}

    bool eof() const { return _position >= _size; }
    char peek() const { return _text[_position]; }
    void skip() { advance(); }
    void skipWhiteSpace() {
        while (!eof() && isWhiteSpace(_text[_position]))
            advance();
    }
    int line() const { return _line; }
    std::string readLine() {
        std::string line;
        // A longer line is split, not shortened: 3000 characters come back as 2047 and then 953,
        // both under the same line number.
        while (!eof() && line.size() < kMaxLine) {
            const char c = _text[_position];
            advance();
            if (c == '\n')
                break;
            line += c;
        }
        // Cuts the line at its first zero byte. The position is already past the whole line, so
        // the rest is dropped.
        line.resize(std::strlen(line.c_str()));
        return line;
    }

private:
    void advance() {
        if (_text[_position++] == '\n')
            ++_line;
    }

    const char* _text;
    size_t _size;
    size_t _position = 0;
    int _line = 1;
};

bool fail(int at, const char* why, int* line, std::string* reason) {
    if (line)
        *line = at;
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool MaterialSyntax::check(const char* text, size_t size, int* line, std::string* reason) {
    // Null text is treated as empty text, which passes.
    Scanner scanner(text ? text : "", text ? size : 0);
    std::vector<int> open; // the header line of each open block
    bool inComment = false;
    for (;;) {
        scanner.skipWhiteSpace();
        if (scanner.eof())
            break;
        // Taken after the white space and before readLine, which moves the count on to the next
        // line.
        const int at = scanner.line();
        const std::string current = scanner.readLine();

        if (inComment) {
            const std::string trimmed = trim(current);
            if (startsWith(current, "*/") ||
                (trimmed.size() >= 2 && trimmed.compare(trimmed.size() - 2, 2, "*/") == 0))
                inComment = false;
            continue;
        }
        if (startsWith(current, "/*")) {
            inComment = true;
            continue;
        }
        if (startsWith(current, "//"))
            continue;

        if (current.find('=') != std::string::npos) {
            // Leading '=' are skipped before the separator is sought. "a = 1" has it at 2 of 5
            // characters and passes; "a =" has it at 2 of 3, with nothing after it, and fails, as
            // does "=x".
            const size_t start = current.find_first_not_of('=');
            const size_t equals = start == std::string::npos ? start : current.find('=', start);
            if (equals == std::string::npos || equals + 1 >= current.size())
                return fail(at, "a line with '=' needs a name before it and a value after it", line, reason);
            continue;
        }

        // The block name is the first word, as the reader splits it.
        const size_t begin = current.find_first_not_of(" \t\n{");
        if (begin == std::string::npos)
            return fail(at, "'{' without a block name", line, reason);
        const std::string name = trim(current.substr(begin, current.find_first_of(" \t\n{", begin) - begin));
        if (!name.empty() && name[0] == '}') {
            if (open.empty())
                return fail(at, "'}' closes no block", line, reason);
            open.pop_back();
            continue;
        }
        if (current.find('{') != std::string::npos) {
            const size_t firstClose = current.find('}');
            // "sampler s { }" is complete in itself: its first '}' is also its last visible
            // character, so nothing is pushed.
            const bool closesOnSameLine =
                firstClose != std::string::npos && firstClose == current.find_last_not_of(kWhiteSpace);
            if (!closesOnSameLine)
                open.push_back(at);
            continue;
        }
        // The '{' may stand on a later line. It is consumed here, and the block is recorded under
        // its header's line.
        scanner.skipWhiteSpace();
        if (!scanner.eof() && scanner.peek() == '{') {
            scanner.skip();
            open.push_back(at);
        }
    }
    if (!open.empty())
        return fail(open.back(), "block is not closed", line, reason);
    return true;
}

} // namespace gx
