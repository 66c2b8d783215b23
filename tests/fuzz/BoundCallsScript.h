#pragma once

// The input of the bound calls target: a short text, one step a line, that a person can
// read and turn into a Lua script. Lines it cannot read are skipped, so any bytes are an input.
//
//   call <target> <function> <argument>...   a bound function called through pcall
//   frame [n]                                 n Director main loops with a fixed delta time
//   gc                                        a full garbage collection of the script state
//   drain                                     the current autorelease pool cleared
//   touch began|moved|ended|cancelled <x> <y> one touch through the Director
//   key <code>                                a key pressed and released through the Director's
//                                             event dispatcher
//   text "<text>"                             text typed: into the host text control that has
//                                             the keyboard (an edit box's; "\n" is its return
//                                             key), else into the attached input method
//   keep <object>                             the script retains an object (released at the end)
//   wait                                      up to 50 ms for the loopback peers, then a frame
//   purge                                     the game's soft restart (kel.Vostel:purgeGame()),
//                                             which the next frame carries out
//
// A target is an object of the pool or a class table ("gx.Sprite") for class-wide and create
// functions; "tolua" stands for the tolua table (cast, takeownership, releaseownership).
// Objects: "@3" is the pool's slot 3 (modulo its size), "@gx.Node#1" the second object in the
// pool that is a gx.Node (nil when there is none), "@-1" the object that joined the pool last,
// "@-2" the one before. Inside a callback "@self" is the object the callback was given to (for
// one given to a class table, as to gx.CallFunc:create, the first object the engine passes it)
// and "@arg" the first object the engine passes it. Each "^" after an object is a step up to its
// parent: "@self^" is the caller's parent, "@3^^" slot 3's grandparent.
//
// Arguments: nil, true, false, numbers (nan, inf and -inf too), "strings", objects, tables
// "{1 2 @0 x=3}" and script functions. "fn:<what>" does one thing to its caller from inside
// the call (see BoundCallsRunner.cpp); "fn[<step>; <step>]" runs its own steps, written as the
// lines above, each time the engine calls it, and may hold callbacks of its own. Inside one,
// "frame" and "touch" go through the bound frame-loop functions as a script's would, and
// "drain" is left out: a script cannot clear the pool mid-call. A "#" starts a comment line.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace boundcalls {

struct Step;

struct Argument {
    // Recent: the index-th object that joined the pool last (1 the last); Caller: "self",
    // Passed: "arg".
    enum class Kind {
        Nil,
        Boolean,
        Number,
        String,
        Object,
        TypedObject,
        Recent,
        Caller,
        Passed,
        Table,
        Function
    };
    Kind kind = Kind::Nil;
    bool boolean = false;
    double number = 0;
    std::string text;   // a string, the type of a typed object, or what a named function does
    unsigned index = 0; // the pool slot, which of the typed objects, or how recent
    unsigned up = 0;    // an object's steps up to a parent
    std::vector<std::pair<std::string, Argument>> items; // a table's: an empty key for a list item
    std::vector<Step> body; // a function's own steps ("fn[...]"); empty for "fn:<what>"
    bool hasBody = false;
};

struct Step {
    enum class Kind { Call, Frame, Gc, Drain, Touch, Text, Keep, Key, Wait, Purge };
    Kind kind = Kind::Frame;
    Argument target; // an object, or a string naming a class table
    std::string function;
    std::vector<Argument> arguments;
    unsigned count = 1; // frames, or the key code
    std::string text;   // the touch phase, or the typed text
    double x = 0, y = 0;
};

// Bounds that keep every input quick: longer inputs are cut, not refused.
constexpr std::size_t kMaxSteps = 96;
constexpr std::size_t kMaxArguments = 8;
constexpr std::size_t kMaxTableItems = 8;
constexpr std::size_t kMaxTableDepth = 3;
constexpr std::size_t kMaxText = 40;
constexpr unsigned kMaxFrames = 8;
// A callback's own steps, and how deep callbacks hold callbacks.
constexpr std::size_t kMaxBodySteps = 8;
constexpr std::size_t kMaxBodyDepth = 3;
constexpr unsigned kMaxUp = 3;

std::vector<Step> parseScript(const char* data, std::size_t size);
std::string printScript(const std::vector<Step>& steps);
// One step as its line, without the line's end.
std::string printStep(const Step& step);
std::string printArgument(const Argument& argument);

} // namespace boundcalls
