#pragma once

#include <string>

// The one way skin code puts model folders, clip files, texture and flow files together.

// a and b with exactly one "/" at the seam; an empty piece gives the other unchanged.
std::string joinSkinPath(const std::string& a, const std::string& b);

// Splits at the last "/" that is neither the first character nor a trailing one: the folder
// keeps the separator, the name keeps a trailing "/". Without such a separator both outputs
// stay as they were. Either output may be null.
void splitSkinPath(const std::string& path, std::string* folder, std::string* name);
