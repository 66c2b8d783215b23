#pragma once

#include <string_view>

namespace gx {

// Checks on path names that come from outside (downloaded lists, font files, scripts)
// before they are joined to a folder.
namespace PathNames {

// True when a component of the path is ".."; `separators` lists what splits components.
bool climbsOut(std::string_view path, const char* separators = "/");
// A relative path without a ".." component: it stays inside the folder it is joined to.
bool staysInside(std::string_view path, const char* separators = "/");

} // namespace PathNames
} // namespace gx
