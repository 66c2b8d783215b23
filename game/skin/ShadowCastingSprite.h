#pragma once

#include <cstdint>

#include "base/TrackedRef.h"
#include "game/skin/SkinModelSprite.h"
#include "renderer/CustomCommand.h"

namespace gx {
class Node;
class Renderer;
} // namespace gx

// A skin model sprite that casts a flat, sheared shadow onto a plane (one shadow item per
// mesh of itself and its sub-models each visit) and writes its model box into the depth
// buffer. Main thread.
class ShadowCastingSprite : public SkinModelSprite {
public:
    // Autoreleased; null when the node cannot be initialised.
    static ShadowCastingSprite* create();

    ~ShadowCastingSprite() override;

    void setCastShadow(bool cast) { _castShadow = cast; }
    bool isCastShadow() const { return _castShadow; }
    // The node whose local XZ plane receives the shadow; none: the model's own plane.
    void setShadowPlaneNode(gx::Node* node);

    void draw(gx::Renderer* renderer, const gx::Mat4& transform, std::uint32_t flags) override;
    void visit(gx::Renderer* renderer, const gx::Mat4& parentTransform, std::uint32_t parentFlags) override;

    // One shadow item per mesh of sprite, last mesh first.
    void collectShadowItems(SkinModelSprite* sprite, gx::Node* plane, const gx::Mat4& planeWorld, bool main,
                            bool clip);
    void queueModelBox(gx::Renderer* renderer);

protected:
    ShadowCastingSprite();

private:
    void drawModelBox();

    gx::CustomCommand _modelBoxCommand;
    gx::TrackedRef<gx::Node> _shadowPlaneNode;
    bool _castShadow = false;
};
