#pragma once

#include <string>

#include "3d/CameraBackgroundBrush.h"

namespace gx {

class TextureCube;

// Draws a cube-map sky around the camera: only the camera's turn counts, so the sky
// stays infinitely far away as the camera moves.
class CameraBackgroundSkyBoxBrush : public CameraBackgroundBrush {
public:
    // Autoreleased; null when the cube texture or the brush's GL objects cannot be made.
    static CameraBackgroundSkyBoxBrush* create(const std::string& positiveX, const std::string& negativeX,
                                               const std::string& positiveY, const std::string& negativeY,
                                               const std::string& positiveZ, const std::string& negativeZ);
    // Autoreleased, without a texture; null when init fails.
    static CameraBackgroundSkyBoxBrush* create();

    CameraBackgroundSkyBoxBrush() = default;
    ~CameraBackgroundSkyBoxBrush() override;

    BrushType getBrushType() const override { return BrushType::SKYBOX; }
    void drawBackground(Camera* camera) override;
    // An inactive sky box is not valid.
    bool isValid() override { return _actived; }
    // The sky-box program and the cube's buffers.
    // Set up again, the brush keeps its texture.
    bool init() override;
    virtual void setTextureValid(bool valid) { _textureValid = valid; }

    // Retained; bound to the program's environment sampler.
    void setTexture(TextureCube* texture);
    void setActived(bool actived) { _actived = actived; }
    bool isActived() const { return _actived; }

protected:
    void deleteBuffers();

    unsigned _vertexBuffer = 0;
    unsigned _indexBuffer = 0;
    TextureCube* _texture = nullptr; // retained
    bool _actived = true;
    bool _textureValid = true;
};

} // namespace gx
