#pragma once

// Counts the calls the program makes to a set of GL ES functions (program use, uniforms,
// textures, attribute arrays, blending, the scissor box, drawing, buffer uploads) while passing every call on
// to the real library, so the context still does the work. Linked into a test program, it stands between all
// of that program's code and libGLESv2. Main thread only.

#include <string>

namespace testsupport {

class GLCallCounter {
public:
    // Starts counting afresh.
    static void reset();
    // Calls of the named function ("glUniform4f") since the last reset.
    static int count(const std::string& function);
    // Calls of every counted function since the last reset.
    static int total();
    // Bytes handed to the named buffer upload ("glBufferSubData") since the last reset.
    static long long bytes(const std::string& function);
    // "glUseProgram x1, glUniform1i x2", for failure messages.
    static std::string describe();
};

} // namespace testsupport
