#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/RefPtr.h"
#include "game/skin/ShadowCastingSprite.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

class PickVolume;

namespace gx {
class Bone3D;
}

// A shadow-casting sprite that scripts can pick: pick volumes per bone (from the model's pick
// boxes) or one for the whole model, kept in step with the model every visit. Main thread.
class PickableModelSprite : public ShadowCastingSprite {
public:
    // Autoreleased; null when the node cannot be initialised.
    static PickableModelSprite* create();

    ~PickableModelSprite() override;

    // Takes part in ModelTouchDispatcher's picks, or stops.
    void setTouchEnabled(bool enabled);
    bool hitTest(const gx::Vec2& point);
    void setTouchKey(int key) { _touchKey = key; }
    int getTouchKey() const { return _touchKey; }
    // One whole-model volume over the box, turned a quarter about x, replaces every volume.
    void setPickBox(const gx::Vec3& min, const gx::Vec3& max);
    // Accepted and ignored.
    void setPickBoxesVisible(bool visible);
    // On a hit, depth becomes the greatest depth of the volumes hit.
    bool hitTestDepth(const gx::Vec2& point, float& depth);

    // Builds the pick volumes of the loaded model.
    bool init() override;
    void visit(gx::Renderer* renderer, const gx::Mat4& parentTransform, std::uint32_t parentFlags) override;
    void clearModel() override;

protected:
    PickableModelSprite();

private:
    // One per bone, the bone held: a script may empty the skeleton's bone list meanwhile.
    std::vector<std::pair<gx::RefPtr<gx::Bone3D>, std::shared_ptr<PickVolume>>> _boneVolumes;
    std::shared_ptr<PickVolume> _wholeVolume;
    int _touchKey = 0;
};
