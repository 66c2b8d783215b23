#pragma once

#include <string>

#include "base/RefPtr.h"
#include "base/ResourceFileInfo.h"
#include "math/Rect.h"
#include "ui/TextureSource.h"
#include "ui/Widget.h"

namespace gx {
namespace ui {

class Scale9Sprite;

// A progress bar: one image showing a percent from 0 to 100 by its visible length,
// growing from the left or the right edge. Without scale nine the image is cut; with it
// the whole image is stretched, sliced, to the length. Takes no touches.
class LoadingBar : public Widget {
public:
    enum class Direction { LEFT = 0, RIGHT = 1 };

    // Autoreleased; null when init fails.
    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureName, float percentage = 0.0f);
    static LoadingBar* create(const std::string& textureName, TextureSource textureSource,
                              float percentage = 0.0f);
    // The object factory's creator.
    static Ref* createInstance();

    LoadingBar();
    ~LoadingBar() override;

    std::string getDescription() const override;

    // An empty name changes nothing.
    void loadTexture(const std::string& file, TextureSource textureSource = TextureSource::LOCAL);
    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    // Clamped to 0 .. 100.
    void setPercent(float percent);
    float getPercent() const { return _percent; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Stored restricted to the image; handed to it with scale nine on.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    ResourceFileInfo getRenderFile() const;

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    // Also its bar.
    void listHolds(std::vector<const Ref*>& holds) const override;

    void handleSizeChanged() override;
    void createRenderers() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;

    void setupAfterLoad();
    void applyFlip();
    void updateBar();
    void fitBar();

    Direction _direction = Direction::LEFT;
    float _percent = 100.0f;
    float _totalLength = 0.0f;
    RefPtr<Scale9Sprite> _barRenderer; // a protected child, kept alive
    TextureSource _textureSource = TextureSource::LOCAL;
    Size _barTextureSize;
    Rect _barTextureRect;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    bool _barAdaptDirty = true;
    std::string _textureFile;
};

} // namespace ui
} // namespace gx
