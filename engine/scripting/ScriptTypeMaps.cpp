#include "scripting/ScriptTypeMaps.h"

#include <cxxabi.h>

#include <vector>

namespace gx {

std::unordered_map<std::string, std::string> scriptTypeByEngineType;
std::unordered_map<std::string, std::string> scriptTypeByClassName;

const std::string* nearestScriptType(const std::type_info& type) {
    // The run-time type records of the C++ ABI name each class's bases; a walk level by
    // level finds the nearest bound one. Private bases are left out: the object is not one
    // of those to its users.
    std::vector<const std::type_info*> level{&type};
    while (!level.empty()) {
        std::vector<const std::type_info*> next;
        for (const std::type_info* each : level) {
            const auto found = scriptTypeByEngineType.find(each->name());
            if (found != scriptTypeByEngineType.end())
                return &found->second;
            if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(each)) {
                next.push_back(single->__base_type);
            } else if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(each)) {
                for (unsigned i = 0; i < multiple->__base_count; ++i) {
                    const auto& base = multiple->__base_info[i];
                    if (base.__offset_flags & abi::__base_class_type_info::__public_mask)
                        next.push_back(base.__base_type);
                }
            }
        }
        level.swap(next);
    }
    return nullptr;
}

} // namespace gx
