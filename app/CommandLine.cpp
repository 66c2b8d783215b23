/*
 * Turns the program's arguments into a CommandLine value. parse first flattens argv into one list,
 * putting the lines of an --input file in the place of that option, then lets parseOption consume
 * the list, checks the combinations and sorts the injected inputs by frame. The small parsers
 * judge one value each and only report failure; parseOption words the error, and parse puts the
 * file and line in front when the option came from a file. readEnvironment is a separate step that
 * fills only fields still empty, so it belongs after parse, which replaces the whole output
 * object.
 */
#include "app/CommandLine.h"

#include "network/DebugAccess.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// Accepts 0 up to the largest int and demands that the whole text is the number: "12" passes,
// while "12x", "-1" and an empty text fail. On failure out keeps its old value, so a default
// survives.
bool parseInt(const char* text, int& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise reject
    // a good number.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(value);
    return true;
}

// Takes any finite number above 0, exponents included, so "0.5" and "1e-3" pass. The finite test
// is needed because strtod also reads "inf" and "nan", and a comparison with 0 alone would let
// both through.
bool parsePositive(const char* text, double& out) {
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value) || value <= 0.0)
        return false;
    out = value;
    return true;
}

// The whole frame number in front of the colon; the text after it, or null.
const char* parseFrame(const char* text, std::uint64_t& frame) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // Demanding a digit first rejects what strtoull would quietly take: leading spaces, a plus
    // sign, and "-5:", which would wrap to a huge frame number. It also covers empty text. The
    // cast matters because isdigit is undefined for negative char values.
    if (errno != 0 || !std::isdigit(static_cast<unsigned char>(*text)) || *end != ':')
        return nullptr;
    frame = value;
    // For "120:480,390" frame is 120 and the result points at "480,390". The rest may be empty, as
    // in "120:", so callers check it themselves.
    return end + 1;
}

// FRAME:X,Y with coordinates of at least 0.
bool parseTap(const char* text, InjectedInput& out) {
    std::uint64_t frame = 0;
    const char* at = parseFrame(text, frame);
    if (at == nullptr)
        return false;
    char* end = nullptr;
    // strtof turns a number too large for a float into infinity, which the finite test below
    // refuses. The end pointer must land on the comma, so "480 ,390" fails.
    const float x = std::strtof(at, &end);
    if (end == at || *end != ',' || !std::isfinite(x) || x < 0.0f)
        return false;
    at = end + 1;
    const float y = std::strtof(at, &end);
    if (end == at || *end != '\0' || !std::isfinite(y) || y < 0.0f)
        return false;
    // Written only once both coordinates have passed, so a failed parse leaves out as it was.
    out.frame = frame;
    out.kind = InjectedInput::Kind::Tap;
    out.x = x;
    out.y = y;
    return true;
}

// FRAME:back or FRAME:menu, the two keys a phone reports, FRAME:backspace or
// FRAME:return, the keyboard's two editing keys, or FRAME:left, right, up or down, the
// direction pad.
bool parseKey(const char* text, InjectedInput& out) {
    std::uint64_t frame = 0;
    const char* name = parseFrame(text, frame);
    if (name == nullptr)
        return false;
    // The match is exact: "Back" is refused, and so is "back " with a trailing space, which a line
    // of an --input file can easily carry.
    if (std::strcmp(name, "back") == 0)
        out.kind = InjectedInput::Kind::BackKey;
    else if (std::strcmp(name, "menu") == 0)
        out.kind = InjectedInput::Kind::MenuKey;
    else if (std::strcmp(name, "backspace") == 0)
        out.kind = InjectedInput::Kind::BackspaceKey;
    else if (std::strcmp(name, "return") == 0)
        out.kind = InjectedInput::Kind::ReturnKey;
    else if (std::strcmp(name, "left") == 0)
        out.kind = InjectedInput::Kind::LeftKey;
    else if (std::strcmp(name, "right") == 0)
        out.kind = InjectedInput::Kind::RightKey;
    else if (std::strcmp(name, "up") == 0)
        out.kind = InjectedInput::Kind::UpKey;
    else if (std::strcmp(name, "down") == 0)
        out.kind = InjectedInput::Kind::DownKey;
    else
        return false;
    out.frame = frame;
    return true;
}

// FRAME:X1,Y1,X2,Y2, or FRAME:X1,Y1:X2,Y2:STEPS[:HOLD] with at least one step and a hold
// of at least 0 frames; coordinates of at least 0.
bool parseDrag(const char* text, InjectedInput& out) {
    // Reads four coordinates in one loop for both forms and learns the form on the way, from the
    // character after the second number.
    std::uint64_t frame = 0;
    const char* at = parseFrame(text, frame);
    if (at == nullptr)
        return false;
    float values[4];
    bool paced = false;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        values[i] = std::strtof(at, &end);
        if (end == at || !std::isfinite(values[i]) || values[i] < 0.0f)
            return false;
        // Decided after Y1: a colon there announces the paced form with STEPS, a comma the short
        // one. The next line relies on it, so it has to be set first.
        if (i == 1)
            paced = *end == ':';
        // The separators due after the four numbers are comma, comma, comma, end of text in the
        // short form and comma, colon, comma, colon in the paced one. So "10:5,6,7,8" and
        // "10:5,6:7,8:20" pass, while "10:5,6:7,8" fails for want of its STEPS.
        const char expected = i == 3 ? (paced ? ':' : '\0') : (i == 1 && paced ? ':' : ',');
        if (*end != expected)
            return false;
        // After the last number of the short form this steps past the terminator; at is not read
        // again then, because only the paced form goes on below.
        at = end + 1;
    }
    if (paced) {
        // STEPS, then an optional :HOLD.
        const char* colon = std::strchr(at, ':');
        // STEPS is copied out because parseInt insists on reaching the end of its text and would
        // stop at the colon before HOLD.
        const std::string steps = colon ? std::string(at, colon) : std::string(at);
        // For "10:5,6:7,8:20:3" steps becomes 20 and hold 3. Without HOLD, and in the short form,
        // the fields keep the defaults of InjectedInput. A failure here may leave out partly
        // written, which is harmless because parseOption then drops it.
        if (!parseInt(steps.c_str(), out.steps) || out.steps < 1)
            return false;
        if (colon && !parseInt(colon + 1, out.hold))
            return false;
    }
    out.frame = frame;
    out.kind = InjectedInput::Kind::Drag;
    out.x = values[0];
    out.y = values[1];
    out.toX = values[2];
    out.toY = values[3];
    return true;
}

// FRAME:TEXT with some text.
bool parseText(const char* text, InjectedInput& out) {
    std::uint64_t frame = 0;
    const char* typed = parseFrame(text, frame);
    // Everything after the first colon is text, further colons included: "30:a:b" types "a:b" at
    // frame 30.
    if (typed == nullptr || *typed == '\0')
        return false;
    out.frame = frame;
    out.kind = InjectedInput::Kind::Text;
    out.text = typed;
    return true;
}

// FRAME:FILE, where the native views' tree is written.
bool parseDumpViews(const char* text, InjectedInput& out) {
    // The value has the same shape as typed text, so parseText does the work and leaves the file
    // name in out.text; only the kind is replaced.
    if (!parseText(text, out))
        return false;
    out.kind = InjectedInput::Kind::DumpViews;
    return true;
}

// FRAME:FILE, where the frame drawn last before frame FRAME is written as PNG.
bool parseShot(const char* text, InjectedInput& out) {
    if (!parseText(text, out))
        return false;
    out.kind = InjectedInput::Kind::Shot;
    return true;
}

// FRAME:PATH (an image file the player picks) or FRAME:cancel.
bool parsePick(const char* text, InjectedInput& out) {
    std::uint64_t frame = 0;
    const char* answer = parseFrame(text, frame);
    if (answer == nullptr || *answer == '\0')
        return false;
    out.frame = frame;
    // Only the exact word cancels, so an image file of that name has to be given with a path, as
    // "./cancel".
    out.kind =
        std::strcmp(answer, "cancel") == 0 ? InjectedInput::Kind::PickCancel : InjectedInput::Kind::Pick;
    if (out.kind == InjectedInput::Kind::Pick)
        out.text = answer;
    return true;
}

// FRAME:restart or FRAME:memwarn.
bool parseEvent(const char* text, InjectedInput& out) {
    std::uint64_t frame = 0;
    const char* name = parseFrame(text, frame);
    if (name == nullptr)
        return false;
    if (std::strcmp(name, "restart") == 0)
        out.kind = InjectedInput::Kind::Restart;
    else if (std::strcmp(name, "memwarn") == 0)
        out.kind = InjectedInput::Kind::MemoryWarning;
    else
        return false;
    out.frame = frame;
    return true;
}

// The options a script file may hold. Settings of the whole run such as --frames stay out, and so
// does --input itself, so files cannot nest. A new input option has to be added here as well as in
// parseOption.
bool isInputOption(const std::string& option) {
    return option == "--tap" || option == "--drag" || option == "--key" || option == "--text" ||
           option == "--type" || option == "--event" || option == "--dump-views" || option == "--pick" ||
           option == "--shot";
}

// --input FILE: the input options of a long scripted run, one option and its value a line
// ("--tap 120:480,390"); the value is the rest of the line, so typed text keeps its spaces.
// A command line has a length limit that such a script passes, and so do some tools that
// record it. Each option read is noted with its file and line in origins, for the errors.
bool readInputFile(const char* path, std::vector<std::string>& args, std::vector<std::string>& origins,
                   std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = std::string("--input cannot read ") + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        // Counts blank and comment lines too, so the number in an error is the one a text editor
        // shows.
        ++number;
        const std::string where = std::string("--input ") + path + " line " + std::to_string(number);
        // getline removes only the line feed; a file with Windows line ends would otherwise leave
        // a carriage return at the end of typed text or a file name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A value would end at the byte when it is handed on as a C string.
        if (line.find('\0') != std::string::npos) {
            error = where + ": a NUL byte";
            return false;
        }
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first space separates, so "--text 30:hello big world" gives the value "30:hello
        // big world". A line that starts with a space yields an empty option name and is refused
        // below.
        const std::size_t space = line.find(' ');
        const std::string option = line.substr(0, space);
        // Without a space, substr returned the whole line, so a lone "--tap" passes the name test
        // and needs the second one.
        if (!isInputOption(option) || space == std::string::npos) {
            error = where + ": not an input option and its value: " + line;
            return false;
        }
        args.push_back(option);
        args.push_back(line.substr(space + 1));
        // Pushed twice, once for the option and once for its value, so that origins and args keep
        // the same length and share their indexes.
        origins.push_back(where);
        origins.push_back(where);
    }
    // A directory opens as a stream and fails at the first read, as any other read error does.
    if (file.bad() || !file.eof()) {
        error = std::string("--input cannot read ") + path;
        return false;
    }
    return true;
}

// Only the four-part dotted form passes, such as 127.0.0.1. Host names, IPv6 addresses and an
// empty text fail.
bool isIPv4Address(const std::string& text) {
    in_addr address = {};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// The option at args[i] and its value, which it steps i over.
bool parseOption(const std::vector<std::string>& args, std::size_t& i, CommandLine& result, bool& dtGiven,
                 std::string& error) {
    const std::string option = args[i];
    // Each option whose branch reads args[++i] must be in this list: the test below it is the only
    // guard against reading past the end of args.
    const bool takesValue =
        option == "--frames" || option == "--dt" || option == "--seconds" || option == "--screenshot" ||
        option == "--simulate" || option == "--tap" || option == "--key" || option == "--samples" ||
        option == "--drag" || option == "--text" || option == "--type" || option == "--event" ||
        option == "--stats" || option == "--dump-views" || option == "--pick" || option == "--stats-every" ||
        option == "--debug-console-address" || option == "--debug-server-address" ||
        option == "--debug-console-token" || option == "--shot";
    // Only the presence of a value is checked. In "--screenshot --trace" the second word becomes
    // the file name, not an option.
    if (takesValue && i + 1 >= args.size()) {
        error = option + " needs a value";
        return false;
    }
    if (option == "--help") {
        result.help = true;
    } else if (option == "--version") {
        result.version = true;
    } else if (option == "--headless") {
        result.headless = true;
    } else if (option == "--trace") {
        result.trace = true;
    } else if (option == "--frames") {
        if (!parseInt(args[++i].c_str(), result.frames)) {
            error = "--frames needs a whole number of at least 0";
            return false;
        }
    } else if (option == "--samples") {
        if (!parseInt(args[++i].c_str(), result.samples)) {
            error = "--samples needs a whole number of at least 0";
            return false;
        }
    } else if (option == "--dt") {
        if (!parsePositive(args[++i].c_str(), result.dt)) {
            error = "--dt needs a number of seconds above 0";
            return false;
        }
        // Noted apart from the value because dt has a usable default, from which parse could not
        // tell that the option was given.
        dtGiven = true;
    } else if (option == "--seconds") {
        if (!parsePositive(args[++i].c_str(), result.seconds)) {
            error = "--seconds needs a number of seconds above 0";
            return false;
        }
    } else if (option == "--screenshot") {
        result.screenshot = args[++i].c_str();
        if (result.screenshot.empty()) {
            error = "--screenshot needs a file name";
            return false;
        }
    } else if (option == "--simulate") {
        // The list parser receives error itself, so its own wording reaches the user and none is
        // set here.
        if (!host::parseSimulateList(args[++i].c_str(), result.simulate, &error))
            return false;
    } else if (option == "--tap" || option == "--key") {
        InjectedInput input;
        const bool tap = option == "--tap";
        // Both branches contain ++i, but only the chosen one is evaluated, so the index moves by
        // one.
        if (!(tap ? parseTap(args[++i].c_str(), input) : parseKey(args[++i].c_str(), input))) {
            error = tap ? "--tap needs FRAME:X,Y"
                        : "--key needs FRAME:back, menu, backspace, return, left, right, up or down";
            return false;
        }
        // Appended in the order given; parse sorts by frame once everything is read.
        result.inject.push_back(input);
    } else if (option == "--drag" || option == "--text" || option == "--type" || option == "--event") {
        InjectedInput input;
        const char* value = args[++i].c_str();
        const bool typed = option == "--text" || option == "--type";
        // Must stay in step with the conditions that choose the error text below. Typed text names
        // the option in its message, so the user sees the spelling used, --text or --type.
        const bool parsed = option == "--drag" ? parseDrag(value, input)
                            : typed            ? parseText(value, input)
                                               : parseEvent(value, input);
        if (!parsed) {
            error = option == "--drag" ? "--drag needs FRAME:X1,Y1,X2,Y2 or FRAME:X1,Y1:X2,Y2:STEPS[:HOLD]"
                    : typed            ? option + " needs FRAME:TEXT"
                                       : "--event needs FRAME:restart or FRAME:memwarn";
            return false;
        }
        result.inject.push_back(input);
    } else if (option == "--dump-views") {
        InjectedInput input;
        if (!parseDumpViews(args[++i].c_str(), input)) {
            error = "--dump-views needs FRAME:FILE";
            return false;
        }
        result.inject.push_back(input);
    } else if (option == "--shot") {
        InjectedInput input;
        if (!parseShot(args[++i].c_str(), input)) {
            error = "--shot needs FRAME:FILE";
            return false;
        }
        result.inject.push_back(input);
    } else if (option == "--pick") {
        InjectedInput input;
        if (!parsePick(args[++i].c_str(), input)) {
            error = "--pick needs FRAME:PATH or FRAME:cancel";
            return false;
        }
        result.inject.push_back(input);
    } else if (option == "--stats") {
        result.stats = args[++i].c_str();
        // A shell can pass an empty argument, so having a value does not yet mean having a name.
        if (result.stats.empty()) {
            error = "--stats needs a file name";
            return false;
        }
    } else if (option == "--stats-every") {
        if (!parsePositive(args[++i].c_str(), result.statsEvery)) {
            error = "--stats-every needs a number of seconds above 0";
            return false;
        }
    } else if (option == "--debug-console-address" || option == "--debug-server-address") {
        // The reference picks the field to fill. It is written before the check, which does no
        // harm: result is local to parse, which discards it on failure.
        std::string& address =
            option == "--debug-console-address" ? result.debugConsoleAddress : result.debugServerAddress;
        address = args[++i];
        if (!isIPv4Address(address)) {
            error = option + " needs an IPv4 address";
            return false;
        }
    } else if (option == "--debug-console-token") {
        result.debugConsoleToken = args[++i];
        if (result.debugConsoleToken.empty()) {
            error = "--debug-console-token needs a token";
            return false;
        }
        // An empty answer means the length is acceptable; otherwise the text says what is wrong
        // and goes into the error. readEnvironment applies the same rule, so both ways in accept
        // the same tokens.
        const std::string problem = gx::network::DebugAccess::tokenLengthProblem(result.debugConsoleToken);
        if (!problem.empty()) {
            error = "--debug-console-token: " + problem;
            return false;
        }
    } else {
        // A plain word ends up here too, since the program takes no positional arguments: "foo"
        // gives "unknown option foo".
        error = "unknown option " + option;
        return false;
    }
    return true;
}

} // namespace

const char* CommandLine::usage() {
    // One literal joined from its lines, so the caller has nothing to free. It is kept by hand: an
    // option added to parseOption, or a changed default, has to be entered here too.
    return "usage: vostel [--headless] [--frames N [--dt SECONDS] | --seconds SECONDS]\n"
           "              [--screenshot FILE.png] [--simulate resign,active,background,foreground,memwarn,\n"
           "                                    wifi,cellular,offline,orientation:N]\n"
           "              [--tap FRAME:X,Y]... [--drag FRAME:X1,Y1,X2,Y2|FRAME:X1,Y1:X2,Y2:STEPS[:HOLD]]...\n"
           "              [--key FRAME:KEY]...\n"
           "              [--type FRAME:TEXT]... [--event FRAME:restart|memwarn]... [--dump-views "
           "FRAME:FILE]...\n"
           "              [--samples N] [--pick FRAME:PATH|cancel]... [--shot FRAME:FILE.png]...\n"
           "              [--input FILE] [--stats FILE.csv [--stats-every SECONDS]] [--trace] [--version]\n"
           "              [--debug-console-address ADDRESS --debug-console-token TOKEN]\n"
           "              [--debug-server-address ADDRESS] [--help]\n"
           "  --headless    draw without a window even when DISPLAY is set\n"
           "  --frames N    run exactly N frames of the fixed delta time --dt (default 1/60 s)\n"
           "  --seconds S   run S seconds, then end\n"
           "  --screenshot  write the last frame to a PNG file when the run ends\n"
           "  --simulate    deliver these life-cycle calls, network states and status-bar orientations,\n"
           "                one per frame\n"
           "  --tap         touch down at X,Y (window pixels, origin top left) before frame FRAME\n"
           "                (counted from 0) and lift before the next frame; may be repeated\n"
           "  --drag        touch down at X1,Y1 before frame FRAME, move to X2,Y2 over the next 8 frames\n"
           "                (or STEPS frames, then stay HOLD frames) and lift; may be repeated\n"
           "  --key         press and release a key before frame FRAME: back or menu, the keyboard's\n"
           "                backspace or return, or the direction pad's left, right, up or down; may be\n"
           "                repeated\n"
           "  --type        type UTF-8 TEXT into the text field that has the keyboard before frame\n"
           "                FRAME; may be repeated (--text is the same)\n"
           "  --event       before frame FRAME, restart the game softly or warn of low memory\n"
           "  --dump-views  before frame FRAME, write the native views' windows and views with their\n"
           "                frames (points) to FILE; may be repeated\n"
           "  --pick        before frame FRAME, answer the photo picker shown then with the image file\n"
           "                PATH (edited when the picker lets the player edit) or cancel it\n"
           "  --shot        before frame FRAME, write the frame drawn last to a PNG file, as a run of\n"
           "                FRAME frames writes its last one with --screenshot; may be repeated\n"
           "  --input FILE  read more of these input options (--tap, --drag, --key, --type, --event,\n"
           "                --dump-views, --pick, --shot) from FILE, one option and its value a line\n"
           "  --samples N   multisample the view with N samples per pixel (default 4, 0: off)\n"
           "  --stats       append a CSV line of memory and live-object counts and the last frame's\n"
           "                draw calls and vertices to FILE every\n"
           "                --stats-every seconds of game time (default 60)\n"
           "  --trace       log the launch steps, forwarded life-cycle calls and custom events\n"
           "  --debug-console-address, --debug-server-address\n"
           "                let the debug console or the debug web server listen on ADDRESS (0.0.0.0:\n"
           "                every interface) besides loopback addresses; the settings cannot\n"
           "  --debug-console-token\n"
           "                the token (16 to 1024 bytes) a console off the loopback address asks\n"
           "                each client for\n"
           "                (VOSTEL_DEBUG_CONSOLE_TOKEN keeps it out of the process list)\n";
}

// Fills in from the environment what the command line left open. Entries are handled in order and
// stored at once, so when a later one fails, the earlier ones are already in out; the caller
// should drop it on false.
bool CommandLine::readEnvironment(CommandLine& out, std::string& error) {
    // Each row ties a variable to the field it fills; the flag selects the check, an IPv4 address
    // or a token length.
    const struct {
        const char* variable;
        std::string* field;
        bool address;
    } entries[] = {
        {"VOSTEL_DEBUG_CONSOLE_ADDRESS", &out.debugConsoleAddress, true},
        {"VOSTEL_DEBUG_SERVER_ADDRESS", &out.debugServerAddress, true},
        {"VOSTEL_DEBUG_CONSOLE_TOKEN", &out.debugConsoleToken, false},
    };
    for (const auto& entry : entries) {
        const char* value = std::getenv(entry.variable);
        // A field that already has a value wins over the environment, and its variable is not even
        // checked. A variable set to nothing counts as not set.
        if (!entry.field->empty() || value == nullptr || *value == '\0')
            continue;
        if (entry.address && !isIPv4Address(value)) {
            error = std::string(entry.variable) + " needs an IPv4 address";
            return false;
        }
        const std::string problem =
            entry.address ? std::string() : gx::network::DebugAccess::tokenLengthProblem(value);
        if (!problem.empty()) {
            error = std::string(entry.variable) + ": " + problem;
            return false;
        }
        *entry.field = value;
    }
    return true;
}

// Works in two passes, because lines from a file must stand in the list like ordinary arguments
// before options are paired with values. On failure error holds the message and out is untouched.
bool CommandLine::parse(int argc, const char* const* argv, CommandLine& out, std::string& error) {
    // Each option with where it came from: empty for the command line, the file and line for
    // one read from an --input file.
    std::vector<std::string> args;
    // Runs parallel to args, index by index, so whatever adds to one must add to the other.
    std::vector<std::string> origins;
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--input") != 0) {
            args.emplace_back(argv[i]);
            origins.emplace_back();
            continue;
        }
        if (i + 1 >= argc) {
            error = "--input needs a value";
            return false;
        }
        // The file's entries land where --input stood, so the order between them and the options
        // around them is kept. That order still counts for inputs of the same frame. The error
        // already names the file.
        if (!readInputFile(argv[++i], args, origins, error))
            return false;
    }
    // Filled in place of out, so that a failure halfway leaves the caller's object alone.
    CommandLine result;
    bool dtGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::size_t at = i;
        if (!parseOption(args, i, result, dtGiven, error)) {
            if (!origins[at].empty())
                error = origins[at] + ": " + error;
            return false;
        }
    }
    // Relies on the defaults: frames is negative and seconds not above 0 until given. "--frames 0"
    // therefore counts as given and clashes with --seconds too.
    if (result.frames >= 0 && result.seconds > 0.0) {
        error = "--frames and --seconds cannot be used together";
        return false;
    }
    // Checked after the loop, not in parseOption, so --dt may stand before or after --frames.
    if (dtGiven && result.frames < 0) {
        error = "--dt is for runs of --frames N";
        return false;
    }
    // Has to be stable: inputs of one frame keep the order they were given in. Frames 5, 2, 5 with
    // texts a, b, c come out as b, a, c, so text typed in pieces is not shuffled.
    std::stable_sort(result.inject.begin(), result.inject.end(),
                     [](const InjectedInput& a, const InjectedInput& b) { return a.frame < b.frame; });
    // Replaces the whole object, including whatever out held before; values that readEnvironment
    // had stored earlier would be lost here.
    out = std::move(result);
    return true;
}
