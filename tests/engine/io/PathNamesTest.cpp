/*
 * Checks two tests on relative names, one that finds parent steps and one that accepts names
 * staying below their folder, under different separator sets.
 */
#include <gtest/gtest.h>

#include "io/PathNames.h"

namespace {

struct Case {
    const char* path;
    const char* separators;
    bool climbsOut;
    bool staysInside;
};

TEST(PathNames, ParentStepsAndAbsoluteNames) {
    // A ".." step counts even where the path ends inside, as in "a/../b". Absolute and empty names
    // do not climb, yet staysInside refuses them. A backslash separates only when listed.
    const Case cases[] = {
        {"a/b.png", "/", false, true},    {"..", "/", true, false},      {"a/../b", "/", true, false},
        {"a/..", "/", true, false},       {"a/..b/c", "/", false, true}, {"...", "/", false, true},
        {"/abs/file", "/", false, false}, {"", "/", false, false},       {"a\\..\\b", "/", false, true},
        {"a\\..\\b", "/\\", true, false}, {"a//b", "/", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gx::PathNames::climbsOut(c.path, c.separators), c.climbsOut) << c.path;
        EXPECT_EQ(gx::PathNames::staysInside(c.path, c.separators), c.staysInside) << c.path;
    }
}

} // namespace
