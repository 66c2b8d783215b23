#pragma once

#include <string>
#include <typeinfo>
#include <unordered_map>

namespace gx {

// From an engine class's run-time type name to its script type name, so an object is
// pushed as its most derived script type. Emptied when a stack builds a new state.
extern std::unordered_map<std::string, std::string> scriptTypeByEngineType;
// From the plain class name to the script type name; never emptied.
extern std::unordered_map<std::string, std::string> scriptTypeByClassName;

// The script type of the nearest class of `type` that scripts know: its own, else that of
// the nearest public base (direct bases before theirs). Null when none has one. A class of
// the engine or the game that scripts never see (an action a binding makes, a label's
// letter) is still one of the bound classes it derives from.
const std::string* nearestScriptType(const std::type_info& type);

} // namespace gx
