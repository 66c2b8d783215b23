#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of the login notice.
class GetNotice : public PyxBaseResponse {
public:
    static std::shared_ptr<GetNotice> responseWithDic(const JsonValue& dic);

    JsonValue content;
    JsonValue status;
    JsonValue noticeId;
};

} // namespace sdk
