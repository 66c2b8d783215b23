#pragma once

#include <cstdint>
#include <string>

// One cell of a map file: the permission mask the search reads and three values kept for
// the scripts.
struct AStarCellData {
    int32_t permit = 0;
    std::string bossData;
    std::string funcData;
    int32_t cover = 0;
};
