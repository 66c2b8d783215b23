#pragma once

#include <map>
#include <string>

// The process-wide record of the SPX images being loaded, so that one image file is never
// requested twice at the same time. Main thread only.
class SPX_ImageGuard {
public:
    // Starts loading the image unless a load of it is running; its finish is announced by
    // SPX_AnimationData::kImageLoadedEvent either way.
    static void load(const std::string& path);
    static bool isLoading(const std::string& path);

private:
    static std::map<std::string, bool>& loading();
};
