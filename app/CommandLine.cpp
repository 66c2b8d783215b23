#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

bool parseInt(const char* text, int& out) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(value);
    return true;
}

bool parsePositive(const char* text, double& out) {
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value) || value <= 0.0)
        return false;
    out = value;
    return true;
}

} // namespace

const char* CommandLine::usage() {
    return "usage: vostel [--headless] [--frames N [--dt SECONDS] | --seconds SECONDS]\n"
           "              [--screenshot FILE.png] [--simulate resign,active,background,foreground,memwarn]\n"
           "              [--trace] [--version] [--help]\n"
           "  --headless    draw without a window even when DISPLAY is set\n"
           "  --frames N    run exactly N frames of the fixed delta time --dt (default 1/60 s)\n"
           "  --seconds S   run S seconds, then end\n"
           "  --screenshot  write the last frame to a PNG file when the run ends\n"
           "  --simulate    deliver these life-cycle calls, one per frame\n"
           "  --trace       log the launch steps, forwarded life-cycle calls and custom events\n";
}

bool CommandLine::parse(int argc, const char* const* argv, CommandLine& out, std::string& error) {
    CommandLine result;
    bool dtGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool takesValue = option == "--frames" || option == "--dt" || option == "--seconds" ||
                                option == "--screenshot" || option == "--simulate";
        if (takesValue && i + 1 >= argc) {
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
            if (!parseInt(argv[++i], result.frames)) {
                error = "--frames needs a whole number of at least 0";
                return false;
            }
        } else if (option == "--dt") {
            if (!parsePositive(argv[++i], result.dt)) {
                error = "--dt needs a number of seconds above 0";
                return false;
            }
            dtGiven = true;
        } else if (option == "--seconds") {
            if (!parsePositive(argv[++i], result.seconds)) {
                error = "--seconds needs a number of seconds above 0";
                return false;
            }
        } else if (option == "--screenshot") {
            result.screenshot = argv[++i];
            if (result.screenshot.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
        } else if (option == "--simulate") {
            if (!host::parseSimulateList(argv[++i], result.simulate, &error))
                return false;
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    if (result.frames >= 0 && result.seconds > 0.0) {
        error = "--frames and --seconds cannot be used together";
        return false;
    }
    if (dtGiven && result.frames < 0) {
        error = "--dt is for runs of --frames N";
        return false;
    }
    out = std::move(result);
    return true;
}
