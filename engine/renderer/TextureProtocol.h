#pragma once

#include "renderer/BlendProtocol.h"

namespace gx {

class Texture2D;

// What drawing objects that draw one texture answer to.
class TextureProtocol : public BlendProtocol {
public:
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace gx
