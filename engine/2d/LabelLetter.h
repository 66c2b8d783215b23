#pragma once

#include "2d/Sprite.h"

namespace gx {

// The sprite of one letter of a label, handed out by Label::getLetter. Its quad lives in
// the label's page atlas, which the label draws: moving, scaling or recolouring the
// letter rewrites that quad, and the letter itself draws nothing.
class LabelLetter : public Sprite {
public:
    // Empty: no texture and no quad in any atlas.
    static LabelLetter* create();
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect);

    // Hides the letter by its alpha; the node stays visible so its quad keeps its place.
    void setVisible(bool visible) override;
    void updateTransform() override;
    void draw(Renderer*, const Mat4&, std::uint32_t) override {}

protected:
    void updateColor() override;

    bool _letterVisible = true;
};

} // namespace gx
