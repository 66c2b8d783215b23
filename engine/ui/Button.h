#pragma once

#include <string>

#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/ResourceFileInfo.h"
#include "base/Types.h"
#include "math/Rect.h"
#include "renderer/FontDefinition.h"
#include "ui/TextureSource.h"
#include "ui/Widget.h"

namespace gx {

class Label;

namespace ui {

class Scale9Sprite;

// A widget with three nine-slice images (normal, pressed, disabled) and an optional title
// label made on first use. Pressing zooms the normal image and title at once when there is
// no pressed image, or runs short scale actions with the pressed action on; a disabled
// button without its own image greys the normal one. The title's font kind follows its
// name: a ".fnt" file is a bitmap font, another existing file a TrueType font, anything
// else a system font name.
class Button : public Widget {
public:
    enum class FontType { SYSTEM = 0, TTF = 1, BMFONT = 2 };
    enum class State { NORMAL = 0, PRESSED = 1, DISABLED = 2 };

    // Autoreleased; null when init fails.
    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "",
                          TextureSource textureSource = TextureSource::LOCAL);
    // The object factory's creator.
    static Ref* createInstance();

    Button();
    ~Button() override;

    std::string getDescription() const override;
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new") bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disableImage, TextureSource textureSource = TextureSource::LOCAL);

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureSource textureSource = TextureSource::LOCAL);
    void loadTextureNormal(const std::string& file, TextureSource textureSource = TextureSource::LOCAL);
    void loadTexturePressed(const std::string& file, TextureSource textureSource = TextureSource::LOCAL);
    void loadTextureDisabled(const std::string& file, TextureSource textureSource = TextureSource::LOCAL);

    // Stored restricted to the state's image size; handed to the images with scale nine on.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _images[0].capInsets; }
    const Rect& getCapInsetsPressedRenderer() const { return _images[1].capInsets; }
    const Rect& getCapInsetsDisabledRenderer() const { return _images[2].capInsets; }

    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // Title; every setter makes the label first when there is none (an unchanged text
    // makes nothing).
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    // Kept as a whole number (truncated).
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return static_cast<float>(_fontSize); }
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    void setTitleAlignment(TextHAlignment hAlignment);
    void setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setTitleLabel(Label* label);
    Label* getTitleLabel() const { return _titleRenderer.get(); }
    Label* getTitleRenderer() const { return _titleRenderer.get(); }
    FontType getTitleFontType() const { return _fontType; }

    Scale9Sprite* getRendererNormal() const { return _images[0].renderer.get(); }
    Scale9Sprite* getRendererClicked() const { return _images[1].renderer.get(); }
    Scale9Sprite* getRendererDisabled() const { return _images[2].renderer.get(); }

    // Forget the state's file (the image stays on screen).
    void resetNormalRender() { resetImage(State::NORMAL); }
    void resetPressedRender() { resetImage(State::PRESSED); }
    void resetDisabledRender() { resetImage(State::DISABLED); }

    ResourceFileInfo getNormalFile() const { return fileInfo(State::NORMAL); }
    ResourceFileInfo getPressedFile() const { return fileInfo(State::PRESSED); }
    ResourceFileInfo getDisabledFile() const { return fileInfo(State::DISABLED); }

    virtual Size getNormalTextureSize() const { return _images[0].textureSize; }
    // Per axis the larger of the title's and the normal image's size.
    virtual Size getNormalStateSize() const;

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    // Also its images and title.
    void listHolds(std::vector<const Ref*>& holds) const override;

    // One state's image and what the button knows of it.
    struct StateImage {
        RefPtr<Scale9Sprite> renderer; // a protected child, kept alive
        Rect capInsets;
        Size textureSize;
        bool loaded = false;
        bool adaptDirty = true;
        std::string fileName;
        TextureSource source = TextureSource::LOCAL;
    };

    void createRenderers() override;
    void handleSizeChanged() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;

    StateImage& image(State state) { return _images[static_cast<int>(state)]; }
    const StateImage& image(State state) const { return _images[static_cast<int>(state)]; }
    void loadTexture(State state, const std::string& file, TextureSource textureSource);
    void setupAfterLoad(State state, bool loaded);
    void setStateCapInsets(State state, const Rect& capInsets);
    void resetImage(State state);
    ResourceFileInfo fileInfo(State state) const;
    void refreshContentSize();
    // False when the title cannot be made a protected child (the tree's depth cap).
    [[nodiscard]] bool ensureTitleLabel();
    void centreTitle();

    StateImage _images[3];
    RefPtr<Label> _titleRenderer;
    float _zoomScale = 0.1f;
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    bool _pressedActionEnabled = false;
    int _fontSize = 10;
    FontType _fontType = FontType::SYSTEM;
    std::string _fontName;
};

} // namespace ui
} // namespace gx
