#pragma once

#include "sdk/kits/JsonValue.h"
#include "sdk/usercenter/PagedRecord.h"

namespace sdk {

// A row of a paged list page that keeps its reply entry as it came.
class PagedDictionary : public PagedRecord {
public:
    explicit PagedDictionary(JsonValue entry) : dic(std::move(entry)) {}

    JsonValue dic;
};

} // namespace sdk
