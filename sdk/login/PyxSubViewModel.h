#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

class JsonValue;

// One sub-account of the logged-in account, as the server lists it.
class PyxSubViewModel {
public:
    using Text = std::optional<std::string>;

    Text nickname;
    // Sent as "xh" when chosen; becomes the sub user name of the login.
    Text username;
    Text sign;
    Text login_time;
    // Its boolean reading marks the sub-account used last.
    Text lasttime;

    // A record's text members (numbers as their text); other members stay unset.
    static std::shared_ptr<PyxSubViewModel> modelWithDictionary(const JsonValue& record);
    // The objects of an array; anything else maps to no records.
    static std::vector<std::shared_ptr<PyxSubViewModel>> modelsWithArray(const JsonValue& records);

    bool isLastUsed() const;
};

} // namespace sdk
