/*
 * Turns script text into steps and steps back into text. parseScript gives each line to a
 * LineReader of its own, and readStep picks the step's kind from the first word and has the reader
 * parse the arguments. Reading and printing both recurse, because a callback argument holds steps
 * and those steps hold arguments. The reading side is lenient: steps it can't make out are
 * dropped, and sizes, counts and nesting are capped. The printing side writes the same grammar, so
 * a change to one side needs its match in the other.
 */
#include "BoundCallsScript.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace boundcalls {

namespace {

// Both are declared ahead because LineReader::body reads steps through readStep, which in turn
// works on a LineReader.
class LineReader;
bool readStep(LineReader& line, Step* step);

// Reads one line, word by word; a callback's steps end at ";" or "]".
class LineReader {
public:
    LineReader(const char* begin, const char* end) : _at(begin), _end(end) {}

    bool atEnd() {
        skipBlanks();
        return _at >= _end;
    }

    // Gives an empty string, without moving past it, when a delimiter comes next, so a caller that
    // loops must move on by itself. A NUL byte ends a word too, since strchr also finds the
    // terminator of its list.
    std::string word() {
        skipBlanks();
        const char* start = _at;
        while (_at < _end && !std::isspace(static_cast<unsigned char>(*_at)) &&
               std::strchr("{}\"=;[]", *_at) == nullptr)
            ++_at;
        return std::string(start, _at);
    }

    // Blanks are skipped even when the character doesn't match, so "a = 1" reads like "a=1" and
    // "fn [" like "fn[".
    bool take(char c) {
        skipBlanks();
        if (_at < _end && *_at == c) {
            ++_at;
            return true;
        }
        return false;
    }

    bool peek(char c) {
        skipBlanks();
        return _at < _end && *_at == c;
    }

    // A quoted string with \" and \\ escapes, cut at kMaxText bytes.
    std::string quoted() {
        // The opening quote has already been taken. Text past the cut is still consumed, so the
        // reader ends up behind the closing quote and not in the middle of the string.
        std::string text;
        while (_at < _end && *_at != '"') {
            char c = *_at++;
            if (c == '\\' && _at < _end) {
                c = *_at++;
                // A script is split at raw newlines, so text can hold one only in this escaped
                // form. Any other escaped character stands for itself.
                if (c == 'n')
                    c = '\n';
            }
            if (text.size() < kMaxText)
                text += c;
        }
        // Without a closing quote the string runs to the end of the line, and there is nothing
        // left to step over.
        if (_at < _end)
            ++_at;
        return text;
    }

    // Here depth counts the tables open around the argument. False means nothing readable was
    // found, though the reader may have moved.
    bool argument(Argument* out, std::size_t depth) {
        if (take('"')) {
            out->kind = Argument::Kind::String;
            out->text = quoted();
            return true;
        }
        if (take('{')) {
            out->kind = Argument::Kind::Table;
            // A ";" or "]" ends an unclosed table but stays unread, so in "fn[call a b {1; frame]"
            // the callback still sees its separator and its end.
            while (!atEnd() && !take('}') && !peek(';') && !peek(']')) {
                std::string key;
                const char* mark = _at;
                // Whether a word is a key shows only at the "=" behind it, so the reader goes back
                // if there is none. In "{a=1 2}" the first item gets the key "a", and the 2 is
                // read again as a value with an empty key.
                if (!peek('"') && !peek('{')) {
                    key = word();
                    if (!take('=')) {
                        key.clear();
                        _at = mark;
                    }
                }
                Argument item;
                // Depth starts again at 0 for the arguments of a callback's steps, so recursion is
                // bounded by this limit and the callback limit together.
                if (depth + 1 >= kMaxTableDepth || !argument(&item, depth + 1)) {
                    // Something unreadable: skip a character so the loop ends.
                    if (_at < _end)
                        ++_at;
                    continue;
                }
                // Surplus items are parsed and then dropped, which keeps the reader in step with
                // the text.
                if (out->items.size() < kMaxTableItems)
                    out->items.emplace_back(key, std::move(item));
            }
            return true;
        }
        const std::string w = word();
        if (w.empty())
            return false;
        // The word stops before "[", so a callback with steps arrives here as plain "fn", while
        // "fn:" and its name come as one word.
        if (w == "fn" && take('['))
            return body(out);
        return plain(w, out);
    }

    // A callback's steps, after its "fn[".
    bool body(Argument* out) {
        out->kind = Argument::Kind::Function;
        out->hasBody = true;
        ++_depth;
        while (!atEnd() && !take(']')) {
            if (take(';'))
                continue;
            Step step;
            const char* start = _at;
            // The outermost callback has depth 1. Beyond kMaxBodyDepth nothing is parsed and
            // skipStep passes over the text, which stops the recursion between body and readStep.
            // Steps over kMaxBodySteps are read but not stored.
            if (_depth <= kMaxBodyDepth && readStep(*this, &step) && out->body.size() < kMaxBodySteps)
                out->body.push_back(std::move(step));
            skipStep();
            if (_at == start && _at < _end)
                ++_at;
        }
        --_depth;
        return true;
    }

    // Past the rest of a step in a callback: up to its ";" or the callback's "]", over quoted
    // text and the callbacks it holds.
    void skipStep() {
        // Counts the brackets opened since the start, so only a ";" or "]" of this callback stops
        // the skip. In "fn[gc; gc] 1; frame" the count is 1 at the first ";", back to 0 after "]",
        // and the second ";" ends it. That character is left for body to take.
        int nested = 0;
        while (_at < _end) {
            const char c = *_at;
            // Brackets and semicolons inside quoted text must not count, so the string is passed
            // as a whole.
            if (c == '"') {
                ++_at;
                quoted();
                continue;
            }
            if (c == '[')
                ++nested;
            else if (c == ']' && nested-- == 0)
                return;
            else if (c == ';' && nested == 0)
                return;
            ++_at;
        }
    }

    bool inBody() const { return _depth > 0; }

private:
    void skipBlanks() {
        while (_at < _end && std::isspace(static_cast<unsigned char>(*_at)))
            ++_at;
    }

    static bool plain(const std::string& w, Argument* out) {
        if (w == "nil") {
            out->kind = Argument::Kind::Nil;
            return true;
        }
        if (w == "true" || w == "false") {
            out->kind = Argument::Kind::Boolean;
            out->boolean = w == "true";
            return true;
        }
        if (w.compare(0, 3, "fn:") == 0) {
            out->kind = Argument::Kind::Function;
            // A bare "fn:" is accepted and gives an empty name, as substr allows a start equal to
            // the length.
            out->text = w.substr(3, kMaxText);
            return true;
        }
        if (w[0] == '@')
            return object(w.substr(1), out);
        // The sign of a NaN is dropped, so both spellings give the same value and print as "nan".
        if (w == "nan" || w == "-nan") {
            out->kind = Argument::Kind::Number;
            out->number = std::nan("");
            return true;
        }
        if (w == "inf" || w == "-inf") {
            out->kind = Argument::Kind::Number;
            out->number = w[0] == '-' ? -HUGE_VAL : HUGE_VAL;
            return true;
        }
        char* end = nullptr;
        const double number = std::strtod(w.c_str(), &end);
        // The whole word has to be a number: "12px" is refused, not read as 12.
        if (end == w.c_str() || *end != '\0')
            return false;
        out->kind = Argument::Kind::Number;
        out->number = number;
        return true;
    }

    // Reads leading digits only, so "12x" gives 12 and no digits give 0. Stopping above 1000000
    // keeps the value at 10000009 or less, so it can't overflow: "99999999" ends as 9999999.
    static unsigned smallNumber(const std::string& text) {
        unsigned long value = 0;
        for (char c : text) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                break;
            value = value * 10 + static_cast<unsigned long>(c - '0');
            if (value > 1000000)
                break;
        }
        return static_cast<unsigned>(value);
    }

public:
    // "@3", "@gx.Node#1", "@-1", "@self" or "@arg", each with "^"s for parents, without the "@".
    static bool object(std::string w, Argument* out) {
        // The "^"s come off the end first, so the forms below see only the name. "gx.Node#1^^"
        // leaves "gx.Node#1" with up at 2, and "^"s beyond kMaxUp are removed without being
        // counted.
        while (!w.empty() && w.back() == '^') {
            w.pop_back();
            if (out->up < kMaxUp)
                ++out->up;
        }
        if (w.empty())
            return false;
        if (w == "self" || w == "arg") {
            out->kind = w == "self" ? Argument::Kind::Caller : Argument::Kind::Passed;
            return true;
        }
        if (w[0] == '-') {
            out->kind = Argument::Kind::Recent;
            // Recent indexes start at 1, so "@-" and "@-0" mean the same as "@-1".
            out->index = std::max(1u, smallNumber(w.substr(1)));
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(w[0]))) {
            out->kind = Argument::Kind::Object;
            out->index = smallNumber(w);
            return true;
        }
        const std::size_t hash = w.find('#');
        out->kind = Argument::Kind::TypedObject;
        out->text = w.substr(0, hash);
        // Without a "#" the index is 0, so "@gx.Node" equals "@gx.Node#0". A name that is empty
        // before the "#" is refused.
        out->index = hash == std::string::npos ? 0 : smallNumber(w.substr(hash + 1));
        return !out->text.empty();
    }

private:
    // Both point into the caller's buffer, which has to outlive the reader.
    const char* _at;
    const char* _end;
    std::size_t _depth = 0; // callbacks open around the reader
};

// On false the step may be half filled and must be thrown away, as both callers do. Text after a
// complete step is left unread: parseScript drops it with the line, and body skips it.
bool readStep(LineReader& line, Step* step) {
    const std::string verb = line.word();
    if (verb == "call") {
        step->kind = Step::Kind::Call;
        const std::string target = line.word();
        if (target.empty())
            return false;
        if (target[0] == '@') {
            if (!LineReader::object(target.substr(1), &step->target))
                return false;
        } else {
            // The String kind marks a target given by bare name, and printStep relies on it to
            // write the name without quotes.
            step->target.kind = Argument::Kind::String;
            step->target.text = target;
        }
        step->function = line.word();
        if (step->function.empty())
            return false;
        // An argument that can't be read ends the list but keeps the call with those before it.
        // Inside a callback, this is also how the list stops at ";" or "]".
        while (!line.atEnd() && step->arguments.size() < kMaxArguments) {
            Argument argument;
            if (!line.argument(&argument, 0))
                break;
            step->arguments.push_back(std::move(argument));
        }
        return true;
    }
    if (verb == "frame") {
        step->kind = Step::Kind::Frame;
        Argument n;
        // A missing, non-numeric, NaN or below 1 count leaves the step's default. The cap comes
        // before the cast because converting an out-of-range double, such as inf, to unsigned is
        // undefined. A count of 2.7 becomes 2.
        if (!line.atEnd() && line.argument(&n, 0) && n.kind == Argument::Kind::Number && n.number >= 1)
            step->count = n.number < kMaxFrames ? static_cast<unsigned>(n.number) : kMaxFrames;
        return true;
    }
    if (verb == "gc" || verb == "drain") {
        step->kind = verb == "gc" ? Step::Kind::Gc : Step::Kind::Drain;
        return true;
    }
    if (verb == "touch") {
        step->kind = Step::Kind::Touch;
        step->text = line.word();
        Argument x, y;
        if (!line.argument(&x, 0) || !line.argument(&y, 0) || x.kind != Argument::Kind::Number ||
            y.kind != Argument::Kind::Number)
            return false;
        step->x = x.number;
        step->y = y.number;
        return step->text == "began" || step->text == "moved" || step->text == "ended" ||
               step->text == "cancelled";
    }
    if (verb == "text") {
        step->kind = Step::Kind::Text;
        Argument text;
        if (!line.argument(&text, 0) || text.kind != Argument::Kind::String)
            return false;
        step->text = text.text;
        return true;
    }
    if (verb == "keep") {
        step->kind = Step::Kind::Keep;
        const std::string target = line.word();
        return target.size() > 1 && target[0] == '@' && LineReader::object(target.substr(1), &step->target);
    }
    if (verb == "key") {
        step->kind = Step::Kind::Key;
        Argument code;
        // Written as !(>= 0) so that NaN is refused along with negatives. With the upper bound,
        // the cast below always has a value it can represent.
        if (!line.argument(&code, 0) || code.kind != Argument::Kind::Number || !(code.number >= 0) ||
            code.number > 1000)
            return false;
        step->count = static_cast<unsigned>(code.number);
        return true;
    }
    if (verb == "wait") {
        step->kind = Step::Kind::Wait;
        return true;
    }
    if (verb == "purge") {
        step->kind = Step::Kind::Purge;
        return true;
    }
    return false;
}

// Infinity and NaN are written as the words that plain() accepts.
std::string number(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The shortest form that reads back the same.
    std::string best;
    // 17 digits are enough to bring back any double, so a finite value always finds a form. Fewer
    // digits don't always mean shorter text, hence the length test: 100 first gives "1e+02", then
    // "100" at precision 3 replaces it.
    for (int precision = 1; precision <= 17; ++precision) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value && (best.empty() || std::strlen(text) < best.size()))
            best = text;
    }
    return best;
}

} // namespace

std::vector<Step> parseScript(const char* data, std::size_t size) {
    std::vector<Step> steps;
    const char* end = data + size;
    const char* at = data;
    while (at < end && steps.size() < kMaxSteps) {
        // The data comes with a size and need not end in NUL, so the search is bounded by what is
        // left.
        const char* lineEnd =
            static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (lineEnd == nullptr)
            lineEnd = end;
        // A fresh reader for each line means an unclosed string, table or callback can't run on
        // into the next one.
        LineReader line(at, lineEnd);
        if (!line.atEnd() && !line.peek('#')) {
            Step step;
            if (readStep(line, &step))
                steps.push_back(std::move(step));
        }
        at = lineEnd + 1;
    }
    return steps;
}

std::string printArgument(const Argument& argument) {
    switch (argument.kind) {
    case Argument::Kind::Nil:
        return "nil";
    case Argument::Kind::Boolean:
        return argument.boolean ? "true" : "false";
    case Argument::Kind::Number:
        return number(argument.number);
    case Argument::Kind::String: {
        std::string text = "\"";
        for (char c : argument.text) {
            if (c == '"' || c == '\\')
                text += '\\';
            // A raw newline would split the step in two when the text is parsed again.
            if (c == '\n') {
                text += "\\n";
                continue;
            }
            text += c;
        }
        return text + "\"";
    }
    case Argument::Kind::Object:
        return "@" + std::to_string(argument.index) + std::string(argument.up, '^');
    case Argument::Kind::TypedObject:
        return "@" + argument.text + "#" + std::to_string(argument.index) + std::string(argument.up, '^');
    case Argument::Kind::Recent:
        return "@-" + std::to_string(argument.index) + std::string(argument.up, '^');
    case Argument::Kind::Caller:
        return "@self" + std::string(argument.up, '^');
    case Argument::Kind::Passed:
        return "@arg" + std::string(argument.up, '^');
    case Argument::Kind::Table: {
        std::string text = "{";
        for (const auto& item : argument.items) {
            // More than the opening brace means an item came before, so a space is due. The items
            // a=1 and an unnamed 2 print as "{a=1 2}".
            if (text.size() > 1)
                text += " ";
            if (!item.first.empty())
                text += item.first + "=";
            text += printArgument(item.second);
        }
        return text + "}";
    }
    case Argument::Kind::Function: {
        if (!argument.hasBody)
            return "fn:" + argument.text;
        std::string text = "fn[";
        // The separators go between steps only, and printStep may come back here for callbacks
        // nested in them.
        for (std::size_t i = 0; i < argument.body.size(); ++i)
            text += (i ? "; " : "") + printStep(argument.body[i]);
        return text + "]";
    }
    }
    return "nil";
}

std::string printStep(const Step& step) {
    switch (step.kind) {
    case Step::Kind::Call: {
        std::string text =
            "call " +
            (step.target.kind == Argument::Kind::String ? step.target.text : printArgument(step.target)) +
            " " + step.function;
        for (const Argument& argument : step.arguments)
            text += " " + printArgument(argument);
        return text;
    }
    case Step::Kind::Frame:
        // A count of 1 is left out, so the default count in Step has to be 1 for a bare "frame" to
        // read back the same.
        return step.count == 1 ? "frame" : "frame " + std::to_string(step.count);
    case Step::Kind::Gc:
        return "gc";
    case Step::Kind::Drain:
        return "drain";
    case Step::Kind::Touch:
        return "touch " + step.text + " " + number(step.x) + " " + number(step.y);
    case Step::Kind::Text: {
        // Borrows the quoting and escaping of string arguments by wrapping the text in one.
        Argument quoted;
        quoted.kind = Argument::Kind::String;
        quoted.text = step.text;
        return "text " + printArgument(quoted);
    }
    case Step::Kind::Keep:
        return "keep " + printArgument(step.target);
    case Step::Kind::Key:
        return "key " + std::to_string(step.count);
    case Step::Kind::Wait:
        return "wait";
    case Step::Kind::Purge:
        return "purge";
    }
    return "";
}

// Each step ends with a newline, the last included, and an empty list gives an empty text.
std::string printScript(const std::vector<Step>& steps) {
    std::string text;
    for (const Step& step : steps)
        text += printStep(step) + "\n";
    return text;
}

} // namespace boundcalls
