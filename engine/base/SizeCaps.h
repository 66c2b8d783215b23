#pragma once

#include <cstdint>

namespace gx {

// The largest count or size one call may ask for, by kind. A script that passes more gets an
// error naming the call, the argument and the cap before the call is made (GX_AT_MOST in
// base/BindingAnnotations.h names the cap); the engine bounds the same values itself through
// withinCap and cappedProduct, so that no caller, script or C++, overflows or allocates
// without end.
struct SizeCaps {
    // Segments of one circle or curve drawn by a draw node or the immediate drawing functions.
    static constexpr std::uint32_t kCurveSegments = 1u << 16;
    // Vertices one draw node keeps in each of its three arrays.
    static constexpr std::uint32_t kDrawNodeVertices = 1u << 22;
    // Cells along each side of a grid. 128 x 128 tiles of four corners fill the 16-bit
    // indices a grid is drawn with, and so does a 3D grid's (128 + 1) x (128 + 1) points.
    static constexpr std::uint32_t kGridSide = 128;
    // A motion streak keeps its fade time times the frame rate in points: an hour's fade at
    // 60 frames a second fits.
    static constexpr double kStreakFadeSeconds = 3600.0;
    static constexpr std::uint32_t kStreakPoints = 1u << 18;
    // Quads one texture atlas keeps: 16-bit indices reach four vertices of this many.
    static constexpr std::uint32_t kAtlasQuads = 65536 / 4;
    // Particles one system keeps.
    static constexpr std::uint32_t kParticles = 1000000;
    // Projection stacks the Director keeps: one a view drawn at once.
    static constexpr std::uint32_t kProjectionStacks = 64;
    // The side of a texture drawn into, in pixels, as most devices' GL takes it.
    static constexpr std::uint32_t kTextureSide = 8192;
    // A text outline, in points: the stroked glyphs grow by it on each side.
    static constexpr std::uint32_t kOutlineSize = 256;
    // Segments of a trail ribbon.
    static constexpr std::uint32_t kTrailSegments = 4096;
    // Numbers a "gl" function reads from a script's table and hands GL, and bytes of an image
    // or a compressed texture it hands GL or reads back.
    static constexpr std::uint32_t kGLElements = 1u << 24;
    static constexpr std::uint32_t kGLImageBytes = 1u << 28;
    // Steps a timer, or a repeat of an action, runs in one frame; those due past it are
    // dropped, as frames a busy device cannot show are.
    static constexpr std::uint32_t kStepsPerFrame = 1000;
    // Levels of one tree of nodes, its root counted: the walks over a tree (visit, enter, exit
    // and cleanup, the transforms, the dispatcher's order, clone) take the stack once a level.
    // What a node holds beside its children and walks the same way (a stencil, a grid target,
    // a sub item, a layer, a transition's scenes) counts as a level too. A game's trees are
    // tens of levels deep.
    static constexpr std::uint32_t kTreeDepth = 1000;
    // Levels of actions held one in another (a sequence in a repeat in an ease ...), the
    // outermost counted: clone, reverse, start, update, step and stop recurse once a level. A
    // sequence made from a list nests its actions to the left, a level for each.
    static constexpr std::uint32_t kActionDepth = 1000;
    // Levels of holds beyond the trees, one object keeping the next (a user object, a
    // callback's target, a stencil, an inner action ...), as the loop check walks them: each
    // hold taken on a chain walks the chain, so a chain built from its end costs the square of
    // its length without a bound. Room for a tree's parts and an action's nesting together.
    static constexpr std::uint32_t kHoldDepth = kTreeDepth + kActionDepth;
    // Values one conversion of a script's table into engine values makes (its entries, those
    // of the tables in it, and so on): tables that hold the same table more than once stand
    // for more values than any memory holds.
    static constexpr std::uint32_t kTableValues = 1u << 20;
};

// True when `value` is a number no larger than `cap`; otherwise logs
// "<call>: <what> of <value> is past the cap of <cap>" and answers false. NaN is refused.
bool withinCap(const char* call, const char* what, double value, double cap);

// `a` times `b` into *product when it is at most `cap`; otherwise logs as withinCap does and
// answers false. Never overflows, whatever the factors.
bool cappedProduct(const char* call, const char* what, std::uint64_t a, std::uint64_t b, std::uint64_t cap,
                   std::uint64_t* product);

} // namespace gx
