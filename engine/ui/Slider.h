#pragma once

#include <functional>
#include <string>

#include "base/RefPtr.h"
#include "base/ResourceFileInfo.h"
#include "math/Rect.h"
#include "ui/TextureSource.h"
#include "ui/Widget.h"

namespace gx {

class Sprite;

namespace ui {

class Scale9Sprite;

// A horizontal slider: a bar, a progress bar growing from the left edge up to the ball,
// and a ball with normal, pressed and disabled images. It holds a whole percent from 0
// to a maximum; a touch that begins on ball or bar sets it from the touch's horizontal
// position and dragging follows. Bar and progress bar are cut (scale nine off) or
// stretched and sliced (scale nine on).
class Slider : public Widget {
public:
    // The numbers reach the scripts.
    enum class EventType {
        ON_PERCENTAGE_CHANGED = 0,
        ON_SLIDEBALL_DOWN = 1,
        ON_SLIDEBALL_UP = 2,
        ON_SLIDEBALL_CANCEL = 3
    };
    typedef std::function<void(Ref*, EventType)> SliderCallback;

    // Autoreleased; null when init fails.
    static Slider* create();
    static Slider* create(const std::string& barTextureName, const std::string& normalBallTextureName,
                          TextureSource textureSource = TextureSource::LOCAL);
    // The object factory's creator.
    static Ref* createInstance();

    Slider();
    ~Slider() override;

    std::string getDescription() const override;
    bool init() override;

    void loadBarTexture(const std::string& file, TextureSource textureSource = TextureSource::LOCAL);
    void loadProgressBarTexture(const std::string& file, TextureSource textureSource = TextureSource::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "",
                              TextureSource textureSource = TextureSource::LOCAL);
    void loadSlidBallTextureNormal(const std::string& normal,
                                   TextureSource textureSource = TextureSource::LOCAL);
    void loadSlidBallTexturePressed(const std::string& pressed,
                                    TextureSource textureSource = TextureSource::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& disabled,
                                     TextureSource textureSource = TextureSource::LOCAL);

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Stored restricted to the image; handed to it with scale nine on.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsBarRenderer(const Rect& capInsets);
    void setCapInsetProgressBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsBarRenderer() const { return _barCapInsets; }
    const Rect& getCapInsetsProgressBarRenderer() const { return _progressBarCapInsets; }

    // Clamped to 0 .. the maximum.
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    // Stored only: the percent is clamped again by the next setPercent or fit.
    void setMaxPercent(int percent) { _maxPercent = percent; }
    int getMaxPercent() const { return _maxPercent; }
    // Added to the ball's scale while pressed without a pressed image.
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // Replaces the callback set before.
    void addEventListener(const SliderCallback& callback) { _sliderCallback = callback; }

    Sprite* getSlidBallNormalRenderer() const { return _ballNormal.get(); }
    Sprite* getSlidBallPressedRenderer() const { return _ballPressed.get(); }
    Sprite* getSlidBallDisabledRenderer() const { return _ballDisabled.get(); }
    Node* getSlidBallRenderer() const { return _ball.get(); }

    ResourceFileInfo getBackFile() const { return fileInfo(0); }
    ResourceFileInfo getProgressBarFile() const { return fileInfo(1); }
    ResourceFileInfo getBallNormalFile() const { return fileInfo(2); }
    ResourceFileInfo getBallPressedFile() const { return fileInfo(3); }
    ResourceFileInfo getBallDisabledFile() const { return fileInfo(4); }

    // Ball or bar, not the whole content; no hit point is written.
    bool hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const override;
    using Widget::hitTest;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    // Also its bars and ball parts.
    void listHolds(std::vector<const Ref*>& holds) const override;

    void handleSizeChanged() override;
    void createRenderers() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;

    void barAfterLoad();
    void progressBarAfterLoad();
    void loadBallImage(Sprite* sprite, const std::string& file, TextureSource textureSource);
    void fitBar();
    void fitProgressBar();
    // The percent a touch at the screen point stands for.
    int percentAt(const Vec2& point) const;
    void notifyPercentEvent(EventType type);
    ResourceFileInfo fileInfo(int index) const;

    RefPtr<Scale9Sprite> _barRenderer;         // a protected child, kept alive
    RefPtr<Scale9Sprite> _progressBarRenderer; // a protected child, kept alive
    Size _barTextureSize;
    Rect _barTextureRect;
    Size _progressBarTextureSize;
    Rect _progressBarTextureRect;
    RefPtr<Sprite> _ballNormal;   // a child of the ball node, kept alive
    RefPtr<Sprite> _ballPressed;  // a child of the ball node, kept alive
    RefPtr<Sprite> _ballDisabled; // a child of the ball node, kept alive
    RefPtr<Node> _ball;           // a protected child, kept alive
    float _barLength = 0.0f;
    int _percent = 0;
    int _maxPercent = 100;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    float _zoomScale = 0.1f;
    bool _ballPressedLoaded = false;
    bool _ballDisabledLoaded = false;
    Rect _barCapInsets;
    Rect _progressBarCapInsets;
    SliderCallback _sliderCallback;
    // Bar, progress bar, ball normal, ball pressed, ball disabled.
    TextureSource _sources[5] = {TextureSource::LOCAL, TextureSource::LOCAL, TextureSource::LOCAL,
                                 TextureSource::LOCAL, TextureSource::LOCAL};
    bool _barAdaptDirty = true;
    bool _progressBarAdaptDirty = true;
    std::string _fileNames[5];
};

} // namespace ui
} // namespace gx
