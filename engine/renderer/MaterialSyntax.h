#pragma once

#include <cstddef>
#include <string>

namespace gx {

// Finds the first line of a material file that the property reader would silently
// misread: it reads such files leniently, ending a block early at a malformed line and
// closing blocks at the end of the text, which would leave half a material.
class MaterialSyntax {
public:
    // True when the text reads as it is written; otherwise false with the 1-based line
    // and what is wrong there.
    static bool check(const char* text, size_t size, int* line, std::string* reason);
};

} // namespace gx
