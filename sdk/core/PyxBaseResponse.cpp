/*
 * Ignores the reply; this is a static function that derived models hide rather than override, so a
 * call must name the class it wants.
 */
#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

std::shared_ptr<PyxBaseResponse> PyxBaseResponse::responseWithDic(const JsonValue&) {
    return std::make_shared<PyxBaseResponse>();
}

} // namespace sdk
