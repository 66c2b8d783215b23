#pragma once

// The input of the bound calls fuzz target: a short text, one step a line, that a person can
// read and turn into a Lua script. Lines it cannot read are skipped, so any bytes are an input.
//
//   call <target> <function> <argument>...   a bound function called through pcall
//   frame [n]                                 n Director main loops with a fixed delta time
//   gc                                        a full garbage collection of the script state
//   drain                                     the current autorelease pool cleared
//   touch began|moved|ended|cancelled <x> <y> one touch through the Director
//   text "<text>"                             text typed into the attached input method
//   keep <object>                             the script retains an object (released at the end)
//
// A target is an object of the pool or a class table ("gx.Sprite") for class-wide and create
// functions. Objects: "@3" is the pool's slot 3 (modulo its size), "@gx.Node#1" the second
// object in the pool that is a gx.Node (nil when there is none). Arguments: nil, true, false,
// numbers (nan, inf and -inf too), "strings", objects, tables "{1 2 @0 x=3}" and script
// functions "fn:<what>" that do something to their caller from inside the call (see
// BoundCallsRunner.cpp). A "#" starts a comment line.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace boundcalls {

struct Argument {
    enum class Kind { Nil, Boolean, Number, String, Object, TypedObject, Table, Function };
    Kind kind = Kind::Nil;
    bool boolean = false;
    double number = 0;
    std::string text;   // a string, the type of a typed object, or what a function does
    unsigned index = 0; // the pool slot, or which of the typed objects
    std::vector<std::pair<std::string, Argument>> items; // a table's: an empty key for a list item
};

struct Step {
    enum class Kind { Call, Frame, Gc, Drain, Touch, Text, Keep };
    Kind kind = Kind::Frame;
    Argument target; // an object, or a string naming a class table
    std::string function;
    std::vector<Argument> arguments;
    unsigned count = 1; // frames
    std::string text;   // the touch phase, or the typed text
    double x = 0, y = 0;
};

// Bounds that keep every input quick: longer inputs are cut, not refused.
constexpr std::size_t kMaxSteps = 96;
constexpr std::size_t kMaxArguments = 8;
constexpr std::size_t kMaxTableItems = 8;
constexpr std::size_t kMaxTableDepth = 3;
constexpr std::size_t kMaxText = 32;
constexpr unsigned kMaxFrames = 8;

std::vector<Step> parseScript(const char* data, std::size_t size);
std::string printScript(const std::vector<Step>& steps);
std::string printArgument(const Argument& argument);

} // namespace boundcalls
