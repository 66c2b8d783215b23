#pragma once

#include "2d/Layer.h"
#include "base/BindingAnnotations.h"
#include "renderer/BlendFunc.h"
#include "renderer/CustomCommand.h"

namespace gx {

// A layer filled with one colour and opacity (per corner for gradients).
class LayerColor : public Layer {
public:
    // Transparent black over the window.
    static LayerColor* create();
    // Over the window.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    LayerColor();
    ~LayerColor() override;

    bool init() override;
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);
    std::string getDescription() const override;

    void setContentSize(const Size& size) override;
    void changeWidthAndHeight(float width, float height);
    void changeWidth(float width);
    void changeHeight(float height);

    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

protected:
    void updateColor() override;
    void onDraw(const Mat4& transform, std::uint32_t flags);

    BlendFunc _blendFunc;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    // The corners already through the model-view transform: the program takes them as they are.
    Vec3 _noMVPVertices[4];
};

} // namespace gx
