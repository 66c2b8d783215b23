#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/app/LifecycleCall.h"

// A touch or key that a run delivers by itself, so a headless run can be driven.
struct InjectedInput {
    enum class Kind {
        Tap,
        Drag,
        BackKey,
        MenuKey,
        BackspaceKey,
        ReturnKey,
        // The direction pad.
        LeftKey,
        RightKey,
        UpKey,
        DownKey,
        Text,
        Restart,
        MemoryWarning,
        DumpViews,
        Pick,
        PickCancel,
        Shot
    };
    // The frame (tick, from 0) before which it is delivered; a tap lifts before the next one.
    std::uint64_t frame = 0;
    Kind kind = Kind::Tap;
    // Surface pixels, origin top left, as the host reports touches.
    float x = 0.0f;
    float y = 0.0f;
    // A drag's end: the finger moves there over the frames after it went down.
    float toX = 0.0f;
    float toY = 0.0f;
    // A drag's moves, one per frame (0: the injector's default), and the frames the finger
    // then stays before it lifts.
    int steps = 0;
    int hold = 0;
    // Typed text, for the text field that has the keyboard; the file of a view dump or of a
    // shot; the picked image file.
    std::string text;
};

// What a run of vostel was asked for on its command line.
struct CommandLine {
    bool help = false;
    bool version = false;
    // Never open a window, even with a display.
    bool headless = false;
    // 0 or more: a deterministic run of exactly this many frames with the delta time dt.
    int frames = -1;
    double dt = 1.0 / 60.0;
    // Above 0: run this many seconds of wall-clock time.
    double seconds = 0.0;
    // Where the last frame is written as PNG when the run ends.
    std::string screenshot;
    // Life-cycle calls delivered one per frame from the first frame on.
    std::vector<host::SimulatedCall> simulate;
    // Taps, drags, keys, typed text, soft restarts and memory warnings in the order of
    // their frames.
    std::vector<InjectedInput> inject;
    // Samples per pixel of the GL view; 0 turns multisampling off.
    int samples = 4;
    // Log the launch steps, the forwarded life-cycle calls and the custom events.
    bool trace = false;
    // Where a line of the run's statistics is appended every statsEvery seconds of game time.
    std::string stats;
    double statsEvery = 60.0;
    // The addresses the debug console and the debug web server may listen on besides the
    // loopback ones, and the token the console then asks its clients for.
    std::string debugConsoleAddress;
    std::string debugServerAddress;
    std::string debugConsoleToken;

    // False with the reason in error on an unknown option or a bad value.
    static bool parse(int argc, const char* const* argv, CommandLine& out, std::string& error);
    // The debug options not given on the command line, from VOSTEL_DEBUG_CONSOLE_ADDRESS,
    // VOSTEL_DEBUG_SERVER_ADDRESS and VOSTEL_DEBUG_CONSOLE_TOKEN; false on a bad address.
    static bool readEnvironment(CommandLine& out, std::string& error);
    static const char* usage();
};
