#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "math/Vec3.h"
#include "renderer/CustomCommand.h"

namespace gx {
class Texture2D;
}

// One horizontal rectangle of water: a reflection texture bent by a ripple texture that
// flows along the rectangle, drawn through the water skin program. The ripple goes on
// texture unit 0, the reflection on unit 1.
class WaterSurface : public gx::Node {
public:
    static WaterSurface* create();

    bool init() override;
    // The rectangle spans -w..w in x and -h..h in z.
    void setSurfaceSize(const gx::Size& size);
    // Texture lengths per second.
    void setSpeed(float speed) { _speed = speed; }
    void setGatherRate(float rate) { _gatherRate = rate; }
    void setFlowTexture(const std::string& path);
    void setReflectionTexture(const std::string& path);

    const gx::Vec3* getCorners() const { return _corners; }
    float getFlowOffset() const { return _flowOffset; }
    gx::Texture2D* getFlowTexture() const { return _flowTexture; }
    gx::Texture2D* getReflectionTexture() const { return _reflectionTexture; }

    ~WaterSurface() override;
    void draw(gx::Renderer* renderer, const gx::Mat4& transform, std::uint32_t flags) override;
    void visit(gx::Renderer* renderer, const gx::Mat4& parentTransform, std::uint32_t parentFlags) override;
    using gx::Node::draw;
    using gx::Node::visit;

private:
    void onDraw(gx::Renderer* renderer, const gx::Mat4& transform);

    gx::CustomCommand _command;
    gx::Vec3 _corners[4];
    float _speed = 0.1f;
    float _flowOffset = 0.0f;
    float _gatherRate = 0.0f;
    gx::Texture2D* _flowTexture = nullptr;
    gx::Texture2D* _reflectionTexture = nullptr;
    // The frame whose flow was last added: cameras visiting again in the same frame add none.
    std::uint64_t _flowedFrame = 0;
    bool _flowed = false;
};
