/*
 * Finds the first battery among the kernel's power supplies and turns its text files into a level
 * and a state. A file that cannot be read yields an empty line, so that part of the reading keeps
 * its default.
 */
#include "host/device/Battery.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace host {

namespace {

std::string firstLineOf(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

Battery::Reading Battery::read(const std::string& powerSupplyFolder) {
    Reading reading;
    std::vector<std::string> supplies;
    if (DIR* dir = opendir(powerSupplyFolder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                supplies.push_back(entry->d_name);
        closedir(dir);
    }
    // readdir promises no order; sorting makes the choice repeatable, with BAT0 before BAT1.
    std::sort(supplies.begin(), supplies.end());
    for (const std::string& supply : supplies) {
        const std::string folder = powerSupplyFolder + "/" + supply + "/";
        if (firstLineOf(folder + "type") != "Battery")
            continue;
        const std::string capacity = firstLineOf(folder + "capacity");
        // Only digits reach stoi, and a text of more than three counts as 100, so the conversion
        // cannot overflow: "87" gives 0.87, "250" and "1000" give 1.0.
        if (!capacity.empty() &&
            std::all_of(capacity.begin(), capacity.end(), [](char c) { return c >= '0' && c <= '9'; }))
            reading.level =
                std::min(100, std::stoi(capacity.size() > 3 ? std::string("100") : capacity)) / 100.0f;
        const std::string status = firstLineOf(folder + "status");
        if (status == "Charging")
            reading.state = Charging;
        else if (status == "Full")
            reading.state = Full;
        else if (status == "Discharging" || status == "Not charging")
            reading.state = Unplugged;
        return reading;
    }
    return reading;
}

} // namespace host
