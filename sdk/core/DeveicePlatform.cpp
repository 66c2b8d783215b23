/*
 * Reads the machine identifier from uname and maps it to a model name by prefix or exact match. An
 * identifier without an entry is returned unchanged, so callers must expect raw values such as
 * "x,y" forms too.
 */
#include "sdk/core/DeveicePlatform.h"

#include <sys/utsname.h>

namespace sdk {

std::string DeveicePlatform::platform() {
    utsname name{};
    // When uname fails, the identifier is empty and so is the answer.
    return platformFor(::uname(&name) == 0 ? std::string(name.machine) : std::string());
}

std::string DeveicePlatform::platformFor(const std::string& m) {
    if (m.rfind("iPhone3", 0) == 0)
        return "iPhone 4";
    if (m == "iPhone4,1")
        return "iPhone 4S";
    if (m == "iPhone5,1" || m == "iPhone5,2")
        return "iPhone 5";
    if (m == "iPhone5,3" || m == "iPhone5,4")
        return "iPhone 5C";
    if (m.rfind("iPhone6", 0) == 0)
        return "iPhone 5S";
    if (m == "iPhone7,1")
        return "iPhone 6 Plus";
    if (m == "iPhone7,2")
        return "iPhone 6";
    if (m == "i386" || m == "x86_64")
        return "Simulator";
    return m;
}

} // namespace sdk
