#pragma once

#include <map>
#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace gx {

// One skeletal animation: per bone, key lists in file order and in the file's time unit.
struct Animation3DData {
    struct Vec3Key {
        float time = 0;
        Vec3 key;
    };
    struct QuaternionKey {
        float time = 0;
        Quaternion key;
    };

    std::map<std::string, std::vector<Vec3Key>> translationKeys;
    std::map<std::string, std::vector<QuaternionKey>> rotationKeys;
    std::map<std::string, std::vector<Vec3Key>> scaleKeys;
    float totalTime = 0;

    void reset() {
        totalTime = 0;
        translationKeys.clear();
        rotationKeys.clear();
        scaleKeys.clear();
    }
};

} // namespace gx
