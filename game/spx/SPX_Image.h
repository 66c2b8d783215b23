#pragma once

#include <string>

// One image record: the player finds it through its id.
struct SPX_Image {
    int id = 0;
    int valueA = 0;
    int valueB = 0;
    std::string name;
};
