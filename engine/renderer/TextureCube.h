#pragma once

#include <string>
#include <vector>

#include "renderer/Texture2D.h"

namespace gx {

// A GL cube-map texture from six image files, one per face, in the order positive x,
// negative x, positive y, negative y, positive z, negative z. Of the Texture2D fields
// only the GL name is set. Main thread only.
class TextureCube : public Texture2D {
public:
    // Autoreleased; null when a face cannot be loaded.
    static TextureCube* create(const std::string& positiveX, const std::string& negativeX,
                               const std::string& positiveY, const std::string& negativeY,
                               const std::string& positiveZ, const std::string& negativeZ);

    TextureCube();
    ~TextureCube() override;

    // Builds the GL texture again from the stored files (after a context loss).
    bool reloadTexture();
    // Binds the cube map on unit 0, sets the four parameters and unbinds it.
    void setTexParameters(const TexParams& texParams) override;

private:
    bool init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
              const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);

    std::vector<std::string> _imgPath;
};

} // namespace gx
