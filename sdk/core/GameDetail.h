#pragma once

#include <memory>

#include "sdk/core/PyxBaseResponse.h"

namespace sdk {

// The model of a game's details, all from "data".
class GameDetail : public PyxBaseResponse {
public:
    static std::shared_ptr<GameDetail> responseWithDic(const JsonValue& dic);

    JsonValue iconURL;
    JsonValue desc;
    JsonValue downLoadURL;
    JsonValue gameName;
};

} // namespace sdk
