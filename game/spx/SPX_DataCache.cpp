/*
 * Keeps loaded animation sets in one process-wide map and builds sprites on top of them. getData
 * loads a missing file on the spot and caches it under its name, while new sprites begin on the
 * shared empty set and are given their file through loadSource. Pointers handed out stay owned by
 * the map, so they must not be used after purgeIdleData has erased the entry.
 */
#include "game/spx/SPX_DataCache.h"

#include "base/Log.h"
#include "game/spx/SPX_AnimationData.h"
#include "game/spx/SPX_Sprite.h"

std::map<std::string, std::unique_ptr<SPX_AnimationData>>& SPX_DataCache::entries() {
    static std::map<std::string, std::unique_ptr<SPX_AnimationData>> cached;
    return cached;
}

SPX_AnimationData* SPX_DataCache::findData(const std::string& fileName) {
    const auto found = entries().find(fileName);
    return found == entries().end() ? nullptr : found->second.get();
}

SPX_AnimationData* SPX_DataCache::getData(const std::string& fileName) {
    if (fileName.empty())
        return nullptr;
    if (SPX_AnimationData* cached = findData(fileName))
        return cached;
    auto data = std::make_unique<SPX_AnimationData>();
    if (data->loadFile(fileName) != SPX_AnimationData::kLoaded)
        return nullptr;
    SPX_AnimationData* loaded = data.get();
    entries()[fileName] = std::move(data);
    return loaded;
}

gx::Vec2 SPX_DataCache::getActionKeyPoint(const std::string& fileName, const std::string& key,
                                          const char* actionName) {
    SPX_AnimationData* data = getData(fileName);
    if (data == nullptr) {
        gx::log("load file: %s failed!", fileName.c_str());
        return gx::Vec2(0, 0);
    }
    // Without a name the first action is used; the range check below also covers a file with no
    // actions.
    int index = 0;
    if (actionName != nullptr)
        index = data->getActionIndex(actionName);
    if (index < 0 || static_cast<size_t>(index) >= data->actions.size())
        return gx::Vec2(0, 0);
    const auto& points = data->actions[static_cast<size_t>(index)].keyPoints;
    const auto found = points.find(key);
    if (found == points.end())
        return gx::Vec2(0, 0);
    return gx::Vec2(static_cast<float>(found->second.first), static_cast<float>(found->second.second));
}

void SPX_DataCache::purgeIdleData() {
    for (auto it = entries().begin(); it != entries().end();) {
        SPX_AnimationData* data = it->second.get();
        // useCount starts at 1 in a fresh set, so 1 means that no sprite shows it. The empty set
        // is passed over by its purgeable flag and again by its empty fileName.
        if (data->purgeable && !data->fileName.empty() && data->useCount <= 1)
            it = entries().erase(it);
        else
            ++it;
    }
}

SPX_AnimationData* SPX_DataCache::getEmptyData() {
    // The subscript adds a null slot on the first call, which the test below then fills.
    std::unique_ptr<SPX_AnimationData>& slot = entries()[std::string()];
    if (!slot) {
        slot = std::make_unique<SPX_AnimationData>();
        slot->imagesLoaded = true;
        slot->purgeable = false;
    }
    return slot.get();
}

SPX_Sprite* SPX_DataCache::createSprite() {
    SPX_AnimationData* empty = getEmptyData();
    empty->purgeable = false;
    empty->imagesLoaded = true;
    SPX_Sprite* sprite = SPX_Sprite::create();
    if (sprite != nullptr)
        sprite->setAnimationData(empty);
    return sprite;
}

SPX_Sprite* SPX_DataCache::createSprite(const std::string& fileName, bool async) {
    // Starts on the empty set, so the sprite already has data before loadSource runs.
    SPX_Sprite* sprite = createSprite();
    if (sprite != nullptr)
        sprite->loadSource(fileName, async);
    return sprite;
}
