/*
 * Builds image elements; create passes its arguments to init and gives out the element only if
 * that succeeds.
 */
#include "ui/RichElementImage.h"

namespace gx {
namespace ui {

RichElementImage* RichElementImage::create(int tag, const Color3B& color, std::uint8_t opacity,
                                           const std::string& filePath, const std::string& url,
                                           int textureType) {
    auto* element = new RichElementImage();
    if (element->init(tag, color, opacity, filePath, url, textureType)) {
        element->autorelease();
        return element;
    }
    delete element;
    return nullptr;
}

bool RichElementImage::init(int tag, const Color3B& color, std::uint8_t opacity, const std::string& filePath,
                            const std::string& url, int textureType) {
    if (!RichElement::init(tag, color, opacity))
        return false;
    _filePath = filePath;
    _url = url;
    _textureType = textureType;
    // Each init drops the size set before it, so setWidth and setHeight belong after init. An
    // element from create starts with the image's own size.
    _width = -1;
    _height = -1;
    return true;
}

} // namespace ui
} // namespace gx
