#pragma once

#include <optional>
#include <string>

namespace sdk {

class JsonValue;

// One sub-account on the management page, from an entry of "Sdkhome/myxiaohao"; whether
// its row is expanded lives here, so it follows the record through cell reuse.
class PyxSuSubNameModel {
public:
    using Text = std::optional<std::string>;

    explicit PyxSuSubNameModel(const JsonValue& entry);

    Text rolename;
    Text zonename;
    Text rolelevel;
    // Shows the last-used badge when it reads as true.
    Text lasttime;
    Text nickname;
    // The key for renaming.
    Text username;
    bool isShow = false;

    bool isLastUsed() const;
};

} // namespace sdk
