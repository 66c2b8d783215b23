/*
 * Reads one sub-account entry into optional texts, numbers included, and works out the last-used
 * mark from lasttime.
 */
#include "sdk/usercenter/PyxSuSubNameModel.h"

#include "sdk/kits/JsonValue.h"

namespace sdk {

PyxSuSubNameModel::PyxSuSubNameModel(const JsonValue& entry)
    : rolename(entry["rolename"].textOrNumber()), zonename(entry["zonename"].textOrNumber()),
      rolelevel(entry["rolelevel"].textOrNumber()), lasttime(entry["lasttime"].textOrNumber()),
      nickname(entry["nickname"].textOrNumber()), username(entry["username"].textOrNumber()) {}

// An absent lasttime is false; otherwise JsonValue's own truth reading of the text decides.
bool PyxSuSubNameModel::isLastUsed() const {
    return lasttime && JsonValue(*lasttime).boolValue();
}

} // namespace sdk
