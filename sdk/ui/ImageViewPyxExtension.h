#pragma once

#include <memory>
#include <string>

namespace host {
class ImageView;
}

namespace sdk {

// Game icons, avatars and list pictures from an address, with an SDK-bundle placeholder.
class ImageViewPyxExtension {
public:
    // A URL goes to the image loader with the placeholder (none for an empty name); a text
    // that is not a URL shows the placeholder at once when there is a name; otherwise the
    // image view is left as it is.
    static void setGameIconWithUrlStr(const std::shared_ptr<host::ImageView>& view, const std::string& urlStr,
                                      const std::string& placeIcon);
};

} // namespace sdk
