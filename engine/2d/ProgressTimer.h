#pragma once

#include <cstdint>
#include <memory>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "math/Vec2.h"
#include "renderer/CustomCommand.h"
#include "renderer/VertexTypes.h"

namespace gx {

class Sprite;

// Shows part of a sprite's image by a percentage: a radial sweep clockwise from 12 o'clock
// about the midpoint, or a bar growing from the midpoint. The sprite is not a child: its
// quad's positions, texture coordinates and colour are copied into vertices of our own,
// drawn as a triangle fan (radial) or strips (bar).
class ProgressTimer : public Node {
public:
    enum class Type { RADIAL = 0, BAR = 1 };

    // Null, with a log line, without a sprite.
    static ProgressTimer* create(Sprite* sprite);

    ProgressTimer();
    ~ProgressTimer() override;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new") bool initWithSprite(Sprite* sprite);

    // Retained. A null sprite, or one that is this node or holds it (one above it, say), which
    // would never be freed, is refused with a log line, and false; the old one stays.
    bool setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite.get(); }
    // Clamped to 0..100; a change rebuilds the vertices.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }
    // Type and direction drop the vertices: nothing shows until the percentage changes.
    void setType(Type type);
    Type getType() const { return _type; }
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return _reverseDirection; }
    // In the sprite's unit square, each coordinate clamped to 0..1; shows at the next rebuild.
    void setMidpoint(const Vec2& point);
    Vec2 getMidpoint() const { return _midpoint; }
    // Per axis: 1 grows the bar along it, 0 keeps it full. Shows at the next rebuild.
    void setBarChangeRate(const Vec2& rate) { _barChangeRate = rate; }
    Vec2 getBarChangeRate() const { return _barChangeRate; }

    // Colour and opacity are the sprite's.
    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override;
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t getOpacity() const override;

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

protected:
    // Also the sprite.
    void listHolds(std::vector<const Ref*>& holds) const override;

    void updateColor() override;

private:
    void updateProgress();
    void updateRadial();
    void updateBar();
    void freeVertexData();
    void allocateVertexData(int count);
    // A corner of the unit square in sweep order: top-right, bottom-right, bottom-left,
    // top-left (reversed: top-left, bottom-left, bottom-right, top-right).
    Vec2 boundaryTexCoord(int index) const;
    Tex2F textureCoordFromAlphaPoint(Vec2 alpha) const;
    Vec2 vertexFromAlphaPoint(const Vec2& alpha) const;
    void setVertex(int index, const Vec2& alpha);
    void onDraw(Renderer* renderer, const Mat4& transform);

    Type _type = Type::RADIAL;
    Vec2 _midpoint;
    Vec2 _barChangeRate;
    float _percentage = 0.0f;
    RefPtr<Sprite> _sprite;
    int _vertexDataCount = 0;
    std::unique_ptr<V2F_C4B_T2F[]> _vertexData;
    CustomCommand _customCommand;
    bool _reverseDirection = false;
    // The reversed bar's vertices lie below and above its band, not left and right of it.
    bool _barOutsideIsAboveAndBelow = false;
};

} // namespace gx
