/*
 * Declares a layer whose look is a handful of plain values that can be changed at any time after
 * initialisation. The setters neither redraw nor touch GL; they store what onDraw will read. The
 * protected part holds what drawing needs between frames: float colours, corner vertices, the
 * render command and the uniform locations.
 */
#pragma once

#include "2d/Layer.h"
#include "base/BindingAnnotations.h"
#include "renderer/BlendFunc.h"
#include "renderer/CustomCommand.h"

namespace gx {

// A layer shaded by a dedicated program: the start colour inside the expanded radius,
// blending to the end colour out to the radius around the center.
class LayerRadialGradient : public Layer {
public:
    // Black to black, radius 0.
    static LayerRadialGradient* create();
    static LayerRadialGradient* create(const Color4B& startColor, const Color4B& endColor, float radius,
                                       const Vec2& center, float expand);

    LayerRadialGradient();
    ~LayerRadialGradient() override;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithColor(const Color4B& startColor, const Color4B& endColor, float radius, const Vec2& center,
                       float expand);
    std::string getDescription() const override;
    // Overridden because the corner vertices have to follow the size.
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    void setStartOpacity(std::uint8_t opacity);
    std::uint8_t getStartOpacity() const { return _startColor.a; }
    void setEndOpacity(std::uint8_t opacity);
    std::uint8_t getEndOpacity() const { return _endColor.a; }
    // A three-byte colour sets the opacity back to 255.
    void setStartColor(const Color3B& color);
    void setStartColor(const Color4B& color);
    Color4B getStartColor() const { return _startColor; }
    // Drops the opacity, so passing the result back to the three-byte setter does not restore it.
    Color3B getStartColor3B() const { return Color3B(_startColor.r, _startColor.g, _startColor.b); }
    void setEndColor(const Color3B& color);
    void setEndColor(const Color4B& color);
    Color4B getEndColor() const { return _endColor; }
    Color3B getEndColor3B() const { return Color3B(_endColor.r, _endColor.g, _endColor.b); }
    void setRadius(float radius) { _radius = radius; }
    float getRadius() const { return _radius; }
    void setCenter(const Vec2& center) { _center = center; }
    Vec2 getCenter() const { return _center; }
    // Fraction of the radius drawn in the flat start colour.
    void setExpand(float expand) { _expand = expand; }
    float getExpand() const { return _expand; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    BlendFunc getBlendFunc() const { return _blendFunc; }

protected:
    void onDraw(const Mat4& transform, std::uint32_t flags);

    Color4B _startColor{0, 0, 0, 255};
    // _startColor divided by 255, the form the shader gets. Code that writes one must write the
    // other, or the getters and the picture disagree.
    Color4F _startColorRend{0.0f, 0.0f, 0.0f, 1.0f};
    Color4B _endColor{0, 0, 0, 255};
    Color4F _endColorRend{0.0f, 0.0f, 0.0f, 1.0f};
    Vec2 _center;
    float _radius = 0.0f;
    float _expand = 0.0f;
    // Corners in the layer's own space, in triangle strip order; the first stays at the origin.
    Vec2 _vertices[4];
    // A member rather than a local of draw, because the renderer is given its address.
    CustomCommand _customCommand;
    int _startColorLocation = 0;
    int _endColorLocation = 0;
    int _centerLocation = 0;
    int _radiusLocation = 0;
    int _expandLocation = 0;
    // Starts as non-premultiplied alpha; onDraw uploads the colours without multiplying them by
    // their opacity.
    BlendFunc _blendFunc;
};

} // namespace gx
