#pragma once
// Model records built in code for the mesh and model-sprite tests: a unit quad in the XY
// plane with a chosen set of vertex attributes, nodes with parts, and a two-bone skeleton.
#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "math/Mat4.h"

namespace modeltest {

enum Attributes { NORMAL = 1, TEXCOORD = 2, SKIN = 4 };

inline gx::MeshVertexAttrib attribute(int size, int location) {
    gx::MeshVertexAttrib a;
    a.size = size;
    a.type = GL_FLOAT;
    a.vertexAttrib = location;
    a.attribSizeBytes = size * 4;
    return a;
}

// Corners (-1,-1), (1,-1), (1,1), (-1,1) at z 0; the top two follow bone 1, the bottom
// two bone 0. One part per id, each the whole quad.
inline std::unique_ptr<gx::MeshData> quad(int attributes, const std::vector<std::string>& partIds) {
    auto mesh = std::make_unique<gx::MeshData>();
    mesh->attributes.push_back(attribute(3, 0));
    if (attributes & NORMAL)
        mesh->attributes.push_back(attribute(3, 6));
    if (attributes & TEXCOORD)
        mesh->attributes.push_back(attribute(2, 2));
    if (attributes & SKIN) {
        mesh->attributes.push_back(attribute(2, 7)); // blend weights
        mesh->attributes.push_back(attribute(2, 8)); // blend indices
    }
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        mesh->vertices.insert(mesh->vertices.end(), {corners[i][0], corners[i][1], 0});
        if (attributes & NORMAL)
            mesh->vertices.insert(mesh->vertices.end(), {0, 0, 1});
        if (attributes & TEXCOORD)
            mesh->vertices.insert(mesh->vertices.end(), {(corners[i][0] + 1) / 2, (1 - corners[i][1]) / 2});
        if (attributes & SKIN)
            mesh->vertices.insert(mesh->vertices.end(), {1, 0, i < 2 ? 0.0f : 1.0f, 0});
    }
    for (const std::string& id : partIds) {
        mesh->partIndices.push_back({0, 1, 2, 0, 2, 3});
        mesh->partIds.push_back(id);
        mesh->partBoxes.emplace_back(gx::Vec3(-1, -1, 0), gx::Vec3(1, 1, 0));
    }
    return mesh;
}

struct Part {
    std::string meshPart;
    std::string material;
    std::vector<std::string> bones;
};

inline gx::Mat4 translation(float x, float y, float z) {
    gx::Mat4 m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

inline std::unique_ptr<gx::NodeData> node(const std::string& id, const gx::Mat4& transform,
                                          const std::vector<Part>& parts = {}) {
    auto n = std::make_unique<gx::NodeData>();
    n->id = id;
    n->transform = transform;
    for (const Part& p : parts) {
        auto part = std::make_unique<gx::ModelData>();
        part->meshPartId = p.meshPart;
        part->materialId = p.material;
        part->boneNames = p.bones;
        part->inverseBindPoses.assign(p.bones.size(), gx::Mat4());
        n->modelParts.push_back(std::move(part));
    }
    return n;
}

// "bone0" at the origin with child "bone1" two units up.
inline std::unique_ptr<gx::NodeData> skeleton() {
    auto root = node("bone0", gx::Mat4());
    root->children.push_back(node("bone1", translation(0, 2, 0)));
    return root;
}

// The three record lists a model file gives.
struct Model {
    gx::NodeDatas nodes;
    gx::MeshDatas meshes;
    gx::MaterialDatas materials;
};

inline gx::MaterialData material(const std::string& id, const std::string& diffuse) {
    gx::MaterialData m;
    m.id = id;
    if (!diffuse.empty()) {
        gx::TextureData t;
        t.fileName = diffuse;
        t.usage = gx::TextureData::DIFFUSE;
        t.wrapS = GL_CLAMP_TO_EDGE;
        t.wrapT = GL_CLAMP_TO_EDGE;
        m.textures.push_back(t);
    }
    return m;
}

} // namespace modeltest
