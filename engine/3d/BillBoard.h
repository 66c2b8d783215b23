#pragma once

#include <cstdint>
#include <string>

#include "2d/Sprite.h"
#include "math/Mat4.h"

namespace gx {

// A sprite that turns to face the visiting camera, its position or its plane, on every visit.
class BillBoard : public Sprite {
public:
    enum class Mode : int {
        FACE_CAMERA_POSITION = 0,
        FACE_CAMERA_PLANE = 1,
    };

    // Each answers null when the sprite cannot be made.
    static BillBoard* create(Mode mode = Mode::FACE_CAMERA_POSITION);
    static BillBoard* create(const std::string& filename, Mode mode = Mode::FACE_CAMERA_POSITION);
    static BillBoard* create(const std::string& filename, const Rect& rect,
                             Mode mode = Mode::FACE_CAMERA_POSITION);
    static BillBoard* createWithTexture(Texture2D* texture, Mode mode = Mode::FACE_CAMERA_POSITION);

    void setMode(Mode mode);
    Mode getMode() const { return _mode; }

    // The model-view computed at the last visit.
    const Mat4& getBillboardTransform() const { return _billboardTransform; }

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

protected:
    BillBoard();

    // Replaces the rotation of the model-view so the quad faces the camera; keeps scale and place.
    void calculateBillboardTransform(const Mat4& cameraWorld);

    Mat4 _cameraWorld;
    Mat4 _billboardTransform;
    Mode _mode = Mode::FACE_CAMERA_POSITION;
    bool _modeDirty = false;
};

} // namespace gx
