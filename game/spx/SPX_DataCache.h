#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

class SPX_AnimationData;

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
    static std::pair<float, float> getActionKeyPoint(const std::string& fileName, const std::string& key,
                                                     const char* actionName = nullptr);
    // Destroys the sets no sprite shows, except the empty set.
    static void purgeIdleData();
    // The empty set, made and cached on first use.
    static SPX_AnimationData* getEmptyData();

private:
    static std::map<std::string, std::unique_ptr<SPX_AnimationData>>& entries();
};
