#pragma once

#include <string>

#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/ResourceFileInfo.h"
#include "math/Rect.h"
#include "renderer/BlendProtocol.h"
#include "ui/TextureSource.h"
#include "ui/Widget.h"

namespace gx {
namespace ui {

class Scale9Sprite;

// A picture widget: one nine-slice image always stretched to the widget's size, as one
// quad or, with scale nine on, sliced by the cap insets. Blend function and shader
// settings pass through to the image.
class ImageView : public Widget, public BlendProtocol {
public:
    // Autoreleased; null when init fails.
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName,
                             TextureSource textureSource = TextureSource::LOCAL);
    // The object factory's creator.
    static Ref* createInstance();

    ImageView();
    ~ImageView() override;

    std::string getDescription() const override;
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new") bool init() override;
    virtual bool init(const std::string& imageFileName, TextureSource textureSource = TextureSource::LOCAL);

    // An empty name is ignored.
    void loadTexture(const std::string& fileName, TextureSource textureSource = TextureSource::LOCAL);
    // The shown part of the texture; ignored with scale nine on.
    void setTextureRect(const Rect& rect);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Stored restricted to the image's size.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    ResourceFileInfo getRenderFile() const;

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    void setGLProgram(GLProgram* program) override;
    void setGLProgramState(GLProgramState* state) override;

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return _imageTextureSize; }

protected:
    // Also its image.
    void listHolds(std::vector<const Ref*>& holds) const override;

    void createRenderers() override;
    void handleSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;

    void setupAfterLoad();

    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    RefPtr<Scale9Sprite> _imageRenderer; // a protected child, kept alive
    TextureSource _imageTexType = TextureSource::LOCAL;
    Size _imageTextureSize;
    bool _imageRendererAdaptDirty = true;
    std::string _textureFile;
};

} // namespace ui
} // namespace gx
