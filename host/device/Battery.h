#pragma once

#include <string>

namespace host {

// The device's battery as the phone reports it with monitoring on: the level from 0 to 1
// and the state. Read from the kernel's power-supply class; a machine without a battery
// answers level -1 and the unknown state, as a phone does with monitoring off.
class Battery {
public:
    enum State { Unknown = 0, Unplugged = 1, Charging = 2, Full = 3 };

    struct Reading {
        float level = -1.0f;
        State state = Unknown;
    };

    // The first supply of type "Battery" under the folder.
    static Reading read(const std::string& powerSupplyFolder = "/sys/class/power_supply");
};

} // namespace host
