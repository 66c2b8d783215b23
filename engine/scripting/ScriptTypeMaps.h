#pragma once

#include <string>
#include <unordered_map>

namespace gx {

// From an engine class's run-time type name to its script type name, so an object is
// pushed as its most derived script type. Emptied when a stack builds a new state.
extern std::unordered_map<std::string, std::string> scriptTypeByEngineType;
// From the plain class name to the script type name; never emptied.
extern std::unordered_map<std::string, std::string> scriptTypeByClassName;

} // namespace gx
