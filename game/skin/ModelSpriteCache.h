#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Vector.h"
#include "math/AABB.h"
#include "math/Mat4.h"
#include "renderer/MeshVertexData.h"

namespace gx {
struct MaterialDatas;
struct MeshDatas;
struct NodeDatas;
} // namespace gx

// The named pick boxes of a model file: entry i of each list is box i. Shared between a
// record and the sprites built from it, so a sprite may outlive the record.
struct SkinPickBoxes {
    std::vector<std::string> names;
    std::vector<gx::AABB> boxes;
    std::vector<gx::Mat4> matrices;
};

// What one model folder's file holds, read once and shared by every sprite of that model.
struct SkinModelData {
    SkinModelData();
    ~SkinModelData();

    gx::Vector<gx::MeshVertexData*> meshVertexDatas; // empty until the first sprite is built
    std::unique_ptr<gx::NodeDatas> nodeDatas;
    std::unique_ptr<gx::MaterialDatas> materialDatas;
    std::unique_ptr<gx::MeshDatas> meshDatas; // freed once the first sprite is built
    std::shared_ptr<const SkinPickBoxes> pickBoxes;
    gx::Mat4 modelBoxMatrix;
    bool hasModelBox = false;
    bool hasAlphaTexture = false;
    int useCount = 0;
    // Given when the record enters the cache, unique for the process: a sprite tells the
    // record it took from a later one cached under the same path.
    std::uint64_t serial = 0;
};

// Process-wide store of skin model records keyed by model folder path. Main thread, except
// load, which touches nothing shared.
class ModelSpriteCache {
public:
    static ModelSpriteCache* getInstance();
    // Drops every record and every unused clip, then the cache itself.
    static void destroyInstance();

    // Reads the model of the folder; the record is not stored. Null, with a log line, when
    // the file cannot be found or read. Any thread.
    static std::unique_ptr<SkinModelData> load(const std::string& path);

    // Stores the record, with a new serial, unless the path is present already (false; the
    // record is dropped).
    bool addSpriteData(const std::string& path, std::unique_ptr<SkinModelData> data);
    // load, then addSpriteData: true when the load succeeded.
    bool loadSpriteData(const std::string& path);
    SkinModelData* getSpriteData(const std::string& path) const;
    // An uncached path is ignored.
    void retainSpriteData(const std::string& path);
    void releaseSpriteData(const std::string& path);
    // Also drops the unused clips cached under the path.
    void removeSprite3DData(const std::string& path);
    // Also drops every unused clip.
    void removeAllSprite3DData();
    // Keeps the listed records and those in use; the rest go, with every unused clip.
    void removeUnusedSprite3DData(const std::vector<std::string>& keep);

private:
    ModelSpriteCache();
    ~ModelSpriteCache();

    std::unordered_map<std::string, std::unique_ptr<SkinModelData>> _records;
};
