/*
 * Fills an image view from an address through the shared ImageLoader, or from a placeholder in the
 * SDK bundle when the text is no URL.
 */
#include "sdk/ui/ImageViewPyxExtension.h"

#include "sdk/core/URLEncode.h"
#include "sdk/kits/ImageLoader.h"
#include "sdk/ui/ImagePyxColor.h"

#include "host/ui/ImageView.h"

namespace sdk {

void ImageViewPyxExtension::setGameIconWithUrlStr(const std::shared_ptr<host::ImageView>& view,
                                                  const std::string& urlStr, const std::string& placeIcon) {
    if (!view)
        return;
    if (URLEncode::isURL(urlStr)) {
        ImageLoader::shared().setImageWithURL(
            view, urlStr, placeIcon.empty() ? nullptr : ImagePyxColor::sdkImageNamed(placeIcon));
        return;
    }
    // Without a placeholder name the view keeps its old picture, which matters for views that are
    // reused.
    if (!placeIcon.empty())
        view->setImage(ImagePyxColor::sdkImageNamed(placeIcon));
}

} // namespace sdk
