#pragma once

#include <string>

#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/ResourceFileInfo.h"
#include "ui/TextureSource.h"
#include "ui/Widget.h"

namespace gx {

class Sprite;

namespace ui {

// The two-state image button under the check box and the radio button: five plain
// sprites (background, background while pressed, cross while selected, and the disabled
// background and cross), each fitted to the widget's size unless the widget ignores it.
// Pressing without a pressed image grows background and cross by the zoom scale added
// to their scale; disabling without both disabled images greys them.
class AbstractCheckButton : public Widget {
public:
    ~AbstractCheckButton() override;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new") bool init() override;
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected,
                      const std::string& cross, const std::string& backGroundDisabled,
                      const std::string& frontCrossDisabled,
                      TextureSource textureSource = TextureSource::LOCAL);

    void loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                      const std::string& cross, const std::string& backGroundDisabled,
                      const std::string& frontCrossDisabled,
                      TextureSource textureSource = TextureSource::LOCAL);
    void loadTextureBackGround(const std::string& file, TextureSource textureSource = TextureSource::LOCAL);
    void loadTextureBackGroundSelected(const std::string& file,
                                       TextureSource textureSource = TextureSource::LOCAL);
    void loadTextureFrontCross(const std::string& file, TextureSource textureSource = TextureSource::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& file,
                                       TextureSource textureSource = TextureSource::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& file,
                                       TextureSource textureSource = TextureSource::LOCAL);

    virtual void setSelected(bool selected);
    bool isSelected() const { return _selected; }

    // Added to the background scale while pressed without a pressed image.
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    Sprite* getRendererBackground() const { return _images[0].renderer.get(); }
    Sprite* getRendererBackgroundSelected() const { return _images[1].renderer.get(); }
    Sprite* getRendererFrontCross() const { return _images[2].renderer.get(); }
    Sprite* getRendererBackgroundDisabled() const { return _images[3].renderer.get(); }
    Sprite* getRendererFrontCrossDisabled() const { return _images[4].renderer.get(); }

    ResourceFileInfo getBackNormalFile() const { return fileInfo(0); }
    ResourceFileInfo getBackPressedFile() const { return fileInfo(1); }
    ResourceFileInfo getBackDisabledFile() const { return fileInfo(3); }
    ResourceFileInfo getCrossNormalFile() const { return fileInfo(2); }
    ResourceFileInfo getCrossDisabledFile() const { return fileInfo(4); }

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    // Also its images.
    void listHolds(std::vector<const Ref*>& holds) const override;

    AbstractCheckButton();

    // The concrete button reports a change of selection its own way.
    virtual void notifySelectionChanged(bool selected) = 0;

    void handleSizeChanged() override;
    void createRenderers() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void adaptRenderers() override;
    void copyTypeSpecificProperties(Widget* model) override;

    // One of the five images, in the order background, background selected, front cross,
    // background disabled, front cross disabled.
    struct Image {
        RefPtr<Sprite> renderer; // a protected child, kept alive
        TextureSource source = TextureSource::LOCAL;
        bool adaptDirty = true;
        std::string fileName;
    };
    enum ImageIndex {
        BACKGROUND = 0,
        BACKGROUND_SELECTED,
        FRONT_CROSS,
        BACKGROUND_DISABLED,
        FRONT_CROSS_DISABLED
    };

    void loadImage(int index, const std::string& file, TextureSource textureSource);
    void fitImage(int index);
    void scaleBackgroundAndCross(float scaleX, float scaleY);
    ResourceFileInfo fileInfo(int index) const;

    Image _images[5];
    bool _selected = true;
    bool _backGroundSelectedLoaded = false;
    bool _backGroundDisabledLoaded = false;
    bool _frontCrossDisabledLoaded = false;
    float _zoomScale = 0.1f;
    float _backGroundScaleX = 1.0f;
    float _backGroundScaleY = 1.0f;
};

} // namespace ui
} // namespace gx
