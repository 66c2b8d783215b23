#pragma once

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "math/Rect.h"
#include "math/Vec2.h"

#include <string>
#include <vector>

class SPX_AnimationData;
class SPX_Element;
class SPX_Sprite;
struct SPX_Frame;

namespace gx {
class Sprite;
}

// Where one tile element of a frame goes: the image, the clip rectangle of it and the
// centre of the clip from the frame origin (y up), before any flip.
struct SPX_ElementLayout {
    std::string imagePath;
    gx::Rect clip;
    gx::Vec2 center;
};

// Shows one SPX frame as engine sprites, one per tile element, and carries the colour
// effects it applies to them. The sprites are kept across frames: a frame with fewer
// elements hides the surplus instead of removing it.
class SPX_FrameNode : public gx::Node {
public:
    // Autoreleased.
    static SPX_FrameNode* create(SPX_Sprite* owner);

    // The layout of a tile element of the set; false for an element that shows nothing
    // (not a tile element, a grid tile, or an index outside the set's lists).
    static bool layoutElement(const SPX_AnimationData& data, const SPX_Element& element,
                              SPX_ElementLayout* out);

    ~SPX_FrameNode() override;

    // Rebuilds the sprites unless the frame is already shown and the owner's change flag
    // is clear.
    void showFrame(const SPX_Frame* frame, SPX_Sprite* owner);
    // Takes a new owner and forgets the shown frame, so the next showFrame rebuilds.
    GX_SCRIPT_REFUSED("the sprite's own wiring; a frame node belongs to the sprite that made it")
    void attachOwner(SPX_Sprite* owner);

    // Stored; the sprites take it at the next rebuild.
    virtual bool getDiscolored() const { return _discolored; }
    virtual void setDiscolored(bool discolored) { _discolored = discolored; }
    // Applied at once to the present sprites and stored for the next ones.
    void setShaderWhiteEnabled(bool enabled);
    void setShaderWhiteRate(float rate);
    // All three zero switch the colour matrix off.
    void setHSB(float hue, float saturation, float brightness);
    bool isHSBEnabled() const { return _hsbEnabled; }
    void clear() {}

    const std::vector<gx::Sprite*>& getTileSprites() const { return _tileSprites; }
    const SPX_Frame* getFrame() const { return _frame; }

protected:
    SPX_FrameNode() = default;
    using gx::Node::init;
    bool init(SPX_Sprite* owner);
    // A tile sprite that leaves, by any route, empties its slot; the next frame shown
    // makes it again.
    void onChildDetached(gx::Node* child) override;

private:
    void applyEffects(gx::Sprite* sprite) const;

    // Children of this node as well; a null slot stands for a sprite that could not be made
    // or that left.
    std::vector<gx::Sprite*> _tileSprites;
    // The image each slot's sprite shows.
    std::vector<std::string> _slotImages;
    const SPX_Frame* _frame = nullptr;
    float _colorMatrix[9] = {};
    bool _hsbEnabled = false;
    float _whiteRate = 0;
    bool _whiteEnabled = false;
    bool _discolored = false;
};
