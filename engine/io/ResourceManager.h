#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/BindingAnnotations.h"
#include "math/Size.h"

namespace gx {

class FileUtils;

// Keeper of the game's resource lists ("remap.list", the game file list, the pack list)
// and of the on-demand download of listed files that are not yet on the device.
// The lists and tables are class-wide and outlive the object: a soft restart destroys
// the object, which forgets the download handler and the requested names only.
// The image size queries may be made from any thread; everything else is main thread.
class ResourceManager {
public:
    using DownloadHandler = std::function<void(const std::string& name)>;
    using MissingResourceHook = std::function<void(const std::string& name)>;

    // The custom event an arrived resource is announced with; its user data is the name.
    static const char* const EVENT_MISSING_RESOURCE_GET;

    static ResourceManager* getInstance();
    static void destroyInstance();

    // Announces an arrived name; the Director installs one that dispatches
    // "missing_resource_get" on its event dispatcher. Class-wide; null stops announcements.
    static void setMissingResourceHook(MissingResourceHook hook);

    // Puts the last dictionary this class installed into a file layer; a new file layer
    // (after every Director reset) calls this as it is made, so stored names keep
    // resolving. Nothing else installs it, so a dictionary someone set later stays. Does
    // nothing before a list was read.
    static void installLookupDictionary(FileUtils* fileUtils);

    // Reads an enciphered list container: the first entry of the zip archive inside it.
    // An empty key reads a plain zip archive. Leaves out unchanged on any failure.
    void readListFile(const std::string& filename, std::string& out, const std::string& key);

    // Reads "remap.list" and installs its name=value lines as the lookup dictionary.
    GX_SCRIPT_SAFE("reads the remap list again, under the lists' lock") void updateFilenameLookupDictionary();
    // Reads the game file list: installs logical name -> stored name as the lookup
    // dictionary and fills the image size table.
    GX_SCRIPT_SAFE("reads the game file list again, under the lists' lock")
    void updateGameFileList(const std::string& filename);
    bool isLoadedGameFileList();
    bool isFileExistGame(const std::string& name);
    // The listed pixel size, or a zero size for an unlisted name.
    Size getImageSize(const std::string& name);
    // False (out untouched) for an unlisted name.
    bool getImageSizeCheck(const std::string& name, Size& out);

    // Reads the pack list once per process; later calls keep the first list.
    GX_SCRIPT_SAFE("reads the pack list once; later calls do nothing")
    void updatePack1List(const std::string& filename);
    const std::vector<std::string>& getPack1List();
    bool isFileExistPack1(const std::string& name);

    void addDownloadResEventHandler(const DownloadHandler& handler);
    // Hands a listed, not yet requested name to the download handler once per run.
    void toDownloadRes(const std::string& name);
    // Hands the name to the missing-resource hook.
    void finishMissingRes(const std::string& name);

    void setDefaultLoadingImage(const std::string& name);
    // The stored name, which is then cleared: one setting serves one missing image.
    const std::string& getDefaultLoadingImage();
    void setDefaultSPXSprite(const std::string& name);
    // The stored name, which then returns to "Model/Public/dan.sprite".
    const std::string& getDefaultSPXSprite();

    const std::vector<std::string>& getCodeRenameWords();
    // Resident memory of the process in whole MiB; 2147483647 when it cannot be read.
    int getCurrentMemory();

private:
    ResourceManager();
};

} // namespace gx
