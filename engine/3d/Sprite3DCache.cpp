/*
 * Holds one shared map from model path to the data loaded for it, and lends out raw pointers into
 * that map. Each entry is owned through a unique_ptr, so a borrowed pointer stays good while other
 * paths are added, and dies when its own path is removed, the map is cleared or the instance is
 * destroyed.
 */
#include "3d/Sprite3DCache.h"

#include "3d/MaterialData.h"
#include "3d/NodeData.h"
#include "base/ScriptEngineHolder.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshVertexData.h"

namespace gx {

namespace {

Sprite3DCache* s_sprite3DCache = nullptr;

} // namespace

Sprite3DCache::Sprite3DData::Sprite3DData() = default;

Sprite3DCache::Sprite3DData::~Sprite3DData() {
    // The records go first, then the GPU data.
    nodedatas.reset();
    materialdatas.reset();
    meshVertexDatas.clear();
    glProgramStates.clear();
}

Sprite3DCache::Sprite3DCache() {
    _spriteDatas.max_load_factor(1.0f);
}

Sprite3DCache::~Sprite3DCache() {
    removeAllSprite3DData();
}

Sprite3DCache* Sprite3DCache::getInstance() {
    if (!s_sprite3DCache)
        s_sprite3DCache = new Sprite3DCache();
    return s_sprite3DCache;
}

void Sprite3DCache::destroyInstance() {
    // A script that kept it gets an error from it from now on, not freed memory.
    if (s_sprite3DCache != nullptr)
        ScriptEngineHolder::removeScriptValue(s_sprite3DCache, "gx.Sprite3DCache");
    // Deleting null does nothing, so a repeated call is harmless, and a later getInstance starts
    // again with an empty cache.
    delete s_sprite3DCache;
    s_sprite3DCache = nullptr;
}

Sprite3DCache::Sprite3DData* Sprite3DCache::getSpriteData(const std::string& key) const {
    const auto found = _spriteDatas.find(key);
    return found == _spriteDatas.end() ? nullptr : found->second.get();
}

bool Sprite3DCache::addSprite3DData(const std::string& key, std::unique_ptr<Sprite3DData> data) {
    // A duplicate leaves the stored entry untouched; the refused data was passed by value and is
    // freed on return.
    if (_spriteDatas.count(key))
        return false;
    _spriteDatas.emplace(key, std::move(data));
    return true;
}

void Sprite3DCache::removeSprite3DData(const std::string& key) {
    _spriteDatas.erase(key);
}

void Sprite3DCache::removeAllSprite3DData() {
    _spriteDatas.clear();
}

} // namespace gx
