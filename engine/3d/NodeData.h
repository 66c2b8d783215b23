#pragma once

#include <memory>
#include <string>
#include <vector>

#include "math/Mat4.h"

namespace gx {

// One drawable part of a node: a mesh part drawn with a material, and for a skinned part
// the bones that deform it with their inverse bind poses (same order).
struct ModelData {
    std::string meshPartId;
    std::string materialId;
    std::vector<std::string> boneNames;
    std::vector<Mat4> inverseBindPoses;

    virtual ~ModelData() = default;
    // Only the bones.
    virtual void reset() {
        boneNames.clear();
        inverseBindPoses.clear();
    }
};

// A node of a model's tree: its local transform, the parts it draws and its children. A
// null child stands for one whose reading failed.
struct NodeData {
    std::string id;
    Mat4 transform;
    std::vector<std::unique_ptr<ModelData>> modelParts;
    std::vector<std::unique_ptr<NodeData>> children;

    virtual ~NodeData() = default;
    virtual void reset() {
        id.clear();
        transform = Mat4::IDENTITY;
        children.clear();
        modelParts.clear();
    }
};

// The top-level nodes of a model: the roots of bone trees (skeleton) and the rest.
struct NodeDatas {
    std::vector<std::unique_ptr<NodeData>> skeleton;
    std::vector<std::unique_ptr<NodeData>> nodes;

    virtual ~NodeDatas() = default;
    void reset() {
        skeleton.clear();
        nodes.clear();
    }
};

} // namespace gx
