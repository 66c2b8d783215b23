#pragma once

#include <map>
#include <string>
#include <vector>

#include "math/Mat4.h"

namespace gx {

// A model's skin: the bones that deform vertices (skin bones) and the other nodes of the
// bone hierarchy (node bones). Bone indices number the skin bones first (0 to S-1), then the
// node bones (S onwards).
struct SkinData {
    std::vector<std::string> skinBoneNames;
    std::vector<std::string> nodeBoneNames;
    std::vector<Mat4> inverseBindPoses; // one per skin bone
    std::vector<Mat4> skinBoneOriginMatrices;
    std::vector<Mat4> nodeBoneOriginMatrices;
    // A parent's bone index to its children's, in order of discovery.
    std::map<int, std::vector<int>> boneChildren;
    int rootBoneIndex = -1;

    void reset() {
        skinBoneNames.clear();
        nodeBoneNames.clear();
        inverseBindPoses.clear();
        skinBoneOriginMatrices.clear();
        nodeBoneOriginMatrices.clear();
        boneChildren.clear();
        rootBoneIndex = -1;
    }
    void addSkinBoneName(const std::string& name) {
        if (skinBoneIndex(name) < 0)
            skinBoneNames.push_back(name);
    }
    void addNodeBoneName(const std::string& name) {
        if (position(nodeBoneNames, name) < 0)
            nodeBoneNames.push_back(name);
    }
    int skinBoneIndex(const std::string& name) const { return position(skinBoneNames, name); }
    int boneIndex(const std::string& name) const {
        const int skin = skinBoneIndex(name);
        if (skin >= 0)
            return skin;
        const int node = position(nodeBoneNames, name);
        return node < 0 ? -1 : static_cast<int>(skinBoneNames.size()) + node;
    }

private:
    static int position(const std::vector<std::string>& names, const std::string& name) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        return -1;
    }
};

} // namespace gx
