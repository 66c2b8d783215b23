#pragma once

#include "math/Vec2.h"

#include <map>
#include <memory>
#include <string>

class SPX_AnimationData;
class SPX_Sprite;

// The process-wide SPX data sets, one per file name; the entry with the empty name is the
// empty set that sprites without a file show. Main thread only.
class SPX_DataCache {
public:
    // The cached set, or null.
    static SPX_AnimationData* findData(const std::string& fileName);
    // The cached set, else a newly loaded and cached one; null for an empty name or a failed
    // load (which caches nothing).
    static SPX_AnimationData* getData(const std::string& fileName);
    // The key point of the named action (the first action without a name); (0, 0) when the
    // file, the action or the key is missing.
    static gx::Vec2 getActionKeyPoint(const std::string& fileName, const std::string& key,
                                      const char* actionName = nullptr);
    // Destroys the sets no sprite shows, except the empty set.
    static void purgeIdleData();
    // The empty set, made and cached on first use.
    static SPX_AnimationData* getEmptyData();
    // A new sprite (autoreleased) showing the empty set.
    static SPX_Sprite* createSprite();
    // A new sprite that loads the file (see SPX_Sprite::loadSource).
    static SPX_Sprite* createSprite(const std::string& fileName, bool async = true);

private:
    static std::map<std::string, std::unique_ptr<SPX_AnimationData>>& entries();
};
