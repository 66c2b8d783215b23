#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/TrackedRef.h"
#include "game/spx/SPX_Action.h"
#include "game/spx/SPX_Frame.h"
#include "game/spx/SPX_Image.h"
#include "game/spx/SPX_Rect.h"
#include "game/spx/SPX_RecordList.h"

class SPX_DataInput;

namespace gx {
class EventListenerCustom;
}

// One loaded SPX file: its records, the action index and the state of its image preload.
// Shared by the sprites that show it; SPX_DataCache owns it.
// SPX_AnimationData.cpp: reading; SPX_AnimationDataImages.cpp: the image preload.
class SPX_AnimationData {
public:
    // Result codes of loadFile.
    static constexpr int kLoaded = 0;
    static constexpr int kNoMemory = 3;
    static constexpr int kUnknownImage = 4;
    static constexpr int kNotFound = 5;
    static constexpr int kBadKind = 7;
    static constexpr int kUnreadable = 11;
    static constexpr int kBadHeader = 12;

    // The events of the image preload. The first carries the finished image's path (a
    // std::string*), the second the data set whose images are all loaded.
    static const char* const kImageLoadedEvent;
    static const char* const kAllImagesLoadedEvent;

    SPX_AnimationData() = default;
    ~SPX_AnimationData();
    SPX_AnimationData(const SPX_AnimationData&) = delete;
    SPX_AnimationData& operator=(const SPX_AnimationData&) = delete;

    // Fills a fresh set from a logical file name; on a nonzero result the set must be
    // destroyed unused.
    int loadFile(const std::string& name);
    // The same from bytes already in memory (what loadFile does after reading the file).
    int loadData(const unsigned char* data, int length);

    // The action's index, or -1 for a null or unknown name.
    int getActionIndex(const char* name) const;
    const SPX_Rect& getFileBounds() const { return fileBounds; }
    // Starts loading the images that are neither cached nor missing; true when the caller
    // must wait for kAllImagesLoadedEvent (unless imagesLoaded is already set).
    bool loadImagesAsync();
    // The path of image i: the folder of fileName followed by the image's name.
    std::string imagePath(size_t index) const;

    bool imagesLoaded = false;
    std::string fileName;
    int useCount = 1;
    std::vector<SPX_Image> images;
    std::vector<SPX_RecordList> tiles;
    std::vector<SPX_Frame> frames;
    std::vector<SPX_Action> actions;
    bool purgeable = true;
    bool trailerFlag = false;
    std::map<std::string, int> actionIndexByName;
    SPX_Rect fileBounds;
    std::vector<std::string> pendingImages;
    // Owned by the event dispatcher, where a script may remove it first.
    gx::TrackedRef<gx::EventListenerCustom> imageListener;

private:
    int readAll(SPX_DataInput& in);
    int readImages(SPX_DataInput& in);
    int readTiles(SPX_DataInput& in);
    int readFrames(SPX_DataInput& in);
    int readActions(SPX_DataInput& in, int version);
    void onImageLoaded(const std::string& path);
};
