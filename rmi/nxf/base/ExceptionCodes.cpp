#include "nxf/base/ExceptionCodes.h"

namespace nxf {

std::string objectNotExistText(const std::string& endpoint, int32_t methodId) {
    // The two blanks before "endpoint name:" are what peers and logs have always seen.
    return std::string("ExceptionCodeObjectNotExist ") + " endpoint name:" + endpoint +
           " identity name:" + std::to_string(methodId);
}

} // namespace nxf
