#pragma once

#include "base/Ref.h"

namespace gx {

class Texture2D;

// A frame buffer object that points drawing at a texture, for effects that distort a
// rendered picture. The frame buffer bound before is put back after each use.
class Grabber : public Ref {
public:
    Grabber();
    ~Grabber() override;

    // Attaches the texture as colour attachment 0.
    void grab(Texture2D* texture);
    // Binds the frame buffer and clears it to transparent black.
    void beforeRender(Texture2D* texture);
    // Binds the earlier frame buffer again and puts back the clear colour.
    void afterRender(Texture2D* texture);

    unsigned getFBO() const { return _fbo; }

private:
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    unsigned _fbo = 0;
    int _oldFBO = 0;
    float _oldClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace gx
