#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/SizeCaps.h"
#include "base/TrackedRef.h"
#include "math/Vec3.h"
#include "renderer/BlendFunc.h"
#include "renderer/CustomCommand.h"

namespace gx {
class Texture2D;
}

// A textured ribbon trailing behind a moving node: every visited frame two edge points
// fixed to the target are sampled in the space node's coordinates, and a chain of point
// pairs follows the sample (smoothed by the follow factor, or shifted one pair a frame).
// When following stops the ribbon fades out over as many frames as it has pairs.
class TrailRibbon : public gx::Node {
public:
    // Null for more than 4096 segments; fewer than 5 make 5.
    static TrailRibbon* create(GX_AT_MOST(gx::SizeCaps::kTrailSegments) int segments);

    using gx::Node::init;
    bool init(GX_AT_MOST(gx::SizeCaps::kTrailSegments) int segments);
    // Edge offsets along the target's local x.
    GX_SCRIPT_SAFE("the node the ribbon follows, kept as a checked reference")
    void setTarget(gx::Node* node, float a, float b);
    void setSpaceNode(gx::Node* node);
    void setTexture(const std::string& path);
    void setTexture(gx::Texture2D* texture);
    void setFollowFactor(float factor);
    void setFollowing(bool following) { _following = following; }
    // The next visit puts every pair on the sample again.
    void reset() { _started = false; }
    void setBlendFunc(const gx::BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    int getSegments() const { return _segments; }
    float getFollowFactor() const { return _followFactor; }
    // Vertex 2i is pair i's A side, 2i + 1 its B side; pair 0 is the head.
    const std::vector<gx::Vec3>& getPositions() const { return _positions; }
    gx::Texture2D* getTexture() const { return _texture; }

    ~TrailRibbon() override;
    void draw(gx::Renderer* renderer, const gx::Mat4& transform, std::uint32_t flags) override;
    void visit(gx::Renderer* renderer, const gx::Mat4& parentTransform, std::uint32_t parentFlags) override;
    using gx::Node::draw;
    using gx::Node::visit;

private:
    void sample(gx::Node* target, gx::Node* space);
    void onDraw(gx::Renderer* renderer, const gx::Mat4& transform);

    gx::TrackedRef<gx::Node> _target;
    gx::TrackedRef<gx::Node> _space;
    gx::Vec3 _edgeA;
    gx::Vec3 _edgeB;
    gx::Texture2D* _texture = nullptr;
    std::vector<gx::Vec3> _positions;
    std::vector<float> _texCoords;
    float _followFactor = 0.5f;
    int _segments = 5;
    int _fadeCount = 0;
    bool _started = false;
    bool _following = true;
    gx::CustomCommand _command;
    gx::BlendFunc _blendFunc = gx::BlendFunc::ALPHA_PREMULTIPLIED;
};
