#pragma once

#include <cstdint>
#include <string>

#include "base/BindingAnnotations.h"
#include "ui/RichElement.h"

namespace gx {
namespace ui {

// An image from a file or, with texture type 1, a sprite-frame name; a width or height of
// -1 keeps the image's own.
class RichElementImage : public RichElement {
public:
    RichElementImage() : RichElement(Type::IMAGE) {}

    // Autoreleased; null on failure.
    static RichElementImage* create(int tag, const Color3B& color, std::uint8_t opacity,
                                    const std::string& filePath, const std::string& url = "",
                                    int textureType = 0);
    GX_SCRIPT_SAFE("sets the element's values; a rich text reads them when it lays out")
    bool init(int tag, const Color3B& color, std::uint8_t opacity, const std::string& filePath,
              const std::string& url, int textureType);

    void setWidth(int width) { _width = width; }
    int getWidth() const { return _width; }
    void setHeight(int height) { _height = height; }
    int getHeight() const { return _height; }
    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }
    const std::string& getFilePath() const { return _filePath; }
    int getTextureType() const { return _textureType; }

private:
    std::string _filePath;
    int _textureType = 0;
    int _width = -1;
    int _height = -1;
    std::string _url;
};

} // namespace ui
} // namespace gx
