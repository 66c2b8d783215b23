#pragma once

#include <array>
#include <string>
#include <vector>

namespace gx {

// One texture of a material: the file name is already joined to the model's folder.
struct TextureData {
    // How the material uses the texture; files give the names in capitals ("DIFFUSE").
    enum Usage : int {
        UNKNOWN = 0,
        NONE = 1,
        DIFFUSE = 2,
        EMISSIVE = 3,
        AMBIENT = 4,
        SPECULAR = 5,
        SHININESS = 6,
        NORMAL = 7,
        BUMP = 8,
        TRANSPARENCY = 9,
        REFLECTION = 10,
    };

    std::string id;
    std::string fileName;
    Usage usage = UNKNOWN;
    unsigned wrapS = 0; // GL wrap modes
    unsigned wrapT = 0;
};

struct MaterialData {
    std::vector<TextureData> textures;
    std::string id;
    // Copied from binary files of version 0.3 and later, 0 otherwise; nothing reads them.
    std::array<float, 14> values{};
};

// The materials of one model file, in file order.
struct MaterialDatas {
    std::vector<MaterialData> materials;

    // The first material with that id, or null.
    const MaterialData* getMaterialData(const std::string& id) const {
        for (const MaterialData& material : materials)
            if (material.id == id)
                return &material;
        return nullptr;
    }
    void reset() { materials.clear(); }
};

} // namespace gx
