#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "renderer/MaterialSyntax.h"

// Text the property reader would read other than as written is refused at its line.
TEST(MaterialSyntax, FindsTheFirstLineTheReaderWouldMisread) {
    const struct {
        const char* text;
        int line; // 0: reads as written
    } cases[] = {
        {"material m\n{\n  technique t\n  {\n  }\n}\n", 0},
        {"material m {\n  renderState {}\n  key = value\n}\n", 0}, // one-line empty block
        {"/* a comment\n } { =\n*/\nm\n{\n}\n", 0},                // anything inside a comment
        {"m\n{\n  // } not a close\n}\n", 0},
        {"", 0},
        {"m\n{\n  key =\n}\n", 3},      // no value
        {"m\n{\n  = value\n}\n", 3},    // no name
        {"m\n{\n", 1},                  // never closed
        {"m\n{\n  inner\n  {\n}\n", 1}, // the brace closes the inner block
        {"m\n{\n}\n}\n", 4},            // closes nothing
        {"m\n{\n  {\n  }\n}\n", 3},     // a brace without a name
        {"m\n{\n\r}\n", 0},             // white space before the brace
    };
    for (const auto& c : cases) {
        int line = -1;
        std::string reason;
        const bool ok = gx::MaterialSyntax::check(c.text, std::strlen(c.text), &line, &reason);
        EXPECT_EQ(ok, c.line == 0) << c.text;
        if (c.line != 0) {
            EXPECT_EQ(line, c.line) << c.text;
            EXPECT_FALSE(reason.empty());
        }
    }
    EXPECT_TRUE(gx::MaterialSyntax::check(nullptr, 10, nullptr, nullptr));
}
