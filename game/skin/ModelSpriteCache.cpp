/*
 * Reads model folders into records and keeps them by path for the sprites to share. load builds a
 * record without touching the cache, addSpriteData gives it a serial and stores it, and
 * getSpriteData lends it out while the cache stays the owner. The use counts changed by
 * retainSpriteData and releaseSpriteData matter only to removeUnusedSprite3DData; the other
 * removals drop records whatever their count. A record's script value is taken away before the
 * record goes, and removals also drop unused animation clips.
 */
#include "game/skin/ModelSpriteCache.h"

#include <cstdint>
#include <utility>

#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "base/Log.h"
#include "base/ScriptEngineHolder.h"
#include "game/skin/ModelBundleReader.h"
#include "game/skin/SkinAnimation3D.h"
#include "game/skin/SkinPath.h"
#include "game/skin/SkinRenderConfig.h"
#include "io/FileUtils.h"
#include "io/MissingFile.h"

namespace {

ModelSpriteCache* sharedModelSpriteCache = nullptr;
// Scripts hold records that getSpriteData handed out under this type; a deleted record's
// value must read as dead, not as freed memory.
const char* const kSkinModelDataScriptType = "gx.SkinModelData";
// Never reset, not even with the cache: serials are not reused.
std::uint64_t lastModelRecordSerial = 0;

} // namespace

// Defined here because the header only forward-declares the types held by unique_ptr, which must
// be complete to be destroyed.
SkinModelData::SkinModelData() = default;
SkinModelData::~SkinModelData() = default;

ModelSpriteCache::ModelSpriteCache() = default;

ModelSpriteCache::~ModelSpriteCache() = default;

ModelSpriteCache* ModelSpriteCache::getInstance() {
    if (sharedModelSpriteCache == nullptr)
        sharedModelSpriteCache = new ModelSpriteCache();
    return sharedModelSpriteCache;
}

void ModelSpriteCache::destroyInstance() {
    if (sharedModelSpriteCache == nullptr)
        return;
    sharedModelSpriteCache->removeAllSprite3DData();
    // A script that kept it gets an error from it from now on, not freed memory.
    gx::ScriptEngineHolder::removeScriptValue(sharedModelSpriteCache, "gx.ModelSpriteCache");
    delete sharedModelSpriteCache;
    sharedModelSpriteCache = nullptr;
}

std::unique_ptr<SkinModelData> ModelSpriteCache::load(const std::string& path) {
    const std::string file = joinSkinPath(path, SkinRenderConfig::getMeshFileName());
    const std::string full = gx::FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty()) {
        gx::MissingFile::note(file, "model", "SkinNode");
        return nullptr;
    }
    auto data = std::make_unique<SkinModelData>();
    data->nodeDatas = std::make_unique<gx::NodeDatas>();
    data->materialDatas = std::make_unique<gx::MaterialDatas>();
    data->meshDatas = std::make_unique<gx::MeshDatas>();
    auto picks = std::make_shared<SkinPickBoxes>();
    ModelBundleReader reader;
    // Names the first part that fails; the chain stops there and the half-filled record is
    // dropped.
    const char* failed = nullptr;
    if (!reader.load(full))
        failed = "the file";
    else if (!reader.loadMeshDatas(*data->meshDatas))
        failed = "the meshes";
    else if (!reader.loadMaterials(*data->materialDatas))
        failed = "the materials";
    else if (!reader.loadNodes(*data->nodeDatas))
        failed = "the nodes";
    else if (!reader.readPickBoxes(picks->boxes, picks->names, picks->matrices))
        failed = "the pick boxes";
    else if (!reader.readModelBox(data->hasModelBox, data->modelBoxMatrix))
        failed = "the model box";
    if (failed != nullptr) {
        gx::log("ModelSpriteCache: %s: cannot read %s", full.c_str(), failed);
        return nullptr;
    }
    // Set even when the file has no pick boxes, so a loaded record has empty lists rather than a
    // null pointer.
    data->pickBoxes = std::move(picks);
    return data;
}

bool ModelSpriteCache::addSpriteData(const std::string& path, std::unique_ptr<SkinModelData> data) {
    if (!data || _records.count(path) != 0)
        return false;
    // Counted up before use, so the first record gets 1 and 0 marks one that was never cached. A
    // path removed and stored again gets a higher serial.
    data->serial = ++lastModelRecordSerial;
    _records.emplace(path, std::move(data));
    return true;
}

bool ModelSpriteCache::loadSpriteData(const std::string& path) {
    std::unique_ptr<SkinModelData> data = load(path);
    if (!data)
        return false;
    // The result is ignored: with the path already cached, the old record stays, the one just read
    // is dropped, and the answer is still true.
    addSpriteData(path, std::move(data));
    return true;
}

SkinModelData* ModelSpriteCache::getSpriteData(const std::string& path) const {
    const auto found = _records.find(path);
    return found == _records.end() ? nullptr : found->second.get();
}

void ModelSpriteCache::retainSpriteData(const std::string& path) {
    if (SkinModelData* data = getSpriteData(path))
        ++data->useCount;
}

void ModelSpriteCache::releaseSpriteData(const std::string& path) {
    if (SkinModelData* data = getSpriteData(path))
        --data->useCount;
}

void ModelSpriteCache::removeSprite3DData(const std::string& path) {
    const auto found = _records.find(path);
    if (found != _records.end()) {
        // Must come before the erase, which frees the record whose address identifies the script
        // value.
        gx::ScriptEngineHolder::removeScriptValue(found->second.get(), kSkinModelDataScriptType);
        _records.erase(found);
    }
    SkinAnimation3D::removeUnusedAnimations(path);
}

void ModelSpriteCache::removeAllSprite3DData() {
    for (const auto& entry : _records)
        gx::ScriptEngineHolder::removeScriptValue(entry.second.get(), kSkinModelDataScriptType);
    _records.clear();
    SkinAnimation3D::removeAllUnusedAnimations();
}

// Moves the records to keep aside, clears the rest, then puts the kept ones back. With a and c
// unused, b in use and a listed, the first loop saves a, the second b, and c goes. Only the owning
// pointers move, so addresses of kept records stay valid.
void ModelSpriteCache::removeUnusedSprite3DData(const std::vector<std::string>& keep) {
    std::unordered_map<std::string, std::unique_ptr<SkinModelData>> kept;
    for (const std::string& path : keep) {
        const auto found = _records.find(path);
        // A path listed twice is no longer found the second time.
        if (found != _records.end()) {
            kept.emplace(found->first, std::move(found->second));
            _records.erase(found);
        }
    }
    for (auto it = _records.begin(); it != _records.end();) {
        if (it->second->useCount > 0) {
            kept.emplace(it->first, std::move(it->second));
            it = _records.erase(it);
        } else {
            ++it;
        }
    }
    removeAllSprite3DData();
    _records = std::move(kept);
}
