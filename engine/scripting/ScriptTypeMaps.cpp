#include "scripting/ScriptTypeMaps.h"

namespace gx {

std::unordered_map<std::string, std::string> scriptTypeByEngineType;
std::unordered_map<std::string, std::string> scriptTypeByClassName;

} // namespace gx
