#pragma once

#include "2d/Layer.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "math/Rect.h"
#include "math/Vec2.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class SPX_AnimationData;
class SPX_FrameNode;
struct SPX_Action;
struct SPX_Frame;
struct SPX_FrameEntry;

namespace gx {
class EventListenerCustom;
}

// The scene node that plays an SPX animation: one shared data set, one action at a time on
// a millisecond clock, the current frame shown by a child frame node, and handlers for
// frames, loads and touches. Main thread only.
// SPX_Sprite.cpp: data, actions and the frame clock; SPX_SpriteLoading.cpp: loading a file,
// waiting for images and downloads; SPX_SpriteTouch.cpp: queries, the hit test and touches.
class SPX_Sprite : public gx::Layer {
public:
    using FrameHandler = std::function<void(SPX_Sprite*, const std::string& action, int frame)>;
    using SpriteHandler = std::function<void(SPX_Sprite*)>;
    using EachFrameHandler = std::function<void(SPX_Sprite*, float seconds)>;
    using TouchHandler = std::function<void(SPX_Sprite*, const gx::Vec2& location, const std::string& phase)>;

    // Autoreleased, without data.
    static SPX_Sprite* create();

    ~SPX_Sprite() override;

    // Switches to the file: the cached set, else a newly loaded one; with async the sprite
    // keeps what it shows until the set's images are loaded. A file that cannot be loaded
    // is requested for download and the default animation shows until it arrives.
    void loadSource(const std::string& fileName, bool async = true);
    // Shows the set (null is ignored), counting this sprite as one of its users.
    void setAnimationData(SPX_AnimationData* data);
    SPX_AnimationData* getAnimationData() const { return _data; }

    // Starts the named action at the frame (0 when out of range); the current action's
    // name changes nothing.
    void selectAction(const std::string& actionName, int frame = 0);
    // The action at the index, else the current action's name, else "".
    std::string getActionName(int index) const;
    int getActionIndex(const std::string& actionName) const;
    int getFrameCount() const;
    int getFrameIndex() const { return _frameIndex; }
    void setFrameIndex(int index);
    bool isActionEnded() const { return _actionEnded; }
    void play();
    void stop();
    void stopAtFrame(int index);
    void playFromFrame(int index);
    // Below zero counts as zero.
    void setSpeedScale(float scale);
    float getSpeedScale() const { return _speedScale; }
    // Added to every frame's delay, in milliseconds.
    void setExtraFrameDelay(int milliseconds);
    // Updates closer together than this many milliseconds are skipped.
    virtual void setUpdateInterval(unsigned int milliseconds);
    virtual unsigned int getUpdateInterval() const { return _updateInterval; }
    // The Layer's own single-touch listener, whose callbacks are this sprite's; scripts reach
    // this one rather than the script layer's touch functions, which would bypass them.
    void setTouchEnabled(bool enabled) { gx::Layer::setTouchEnabled(enabled); }
    // The touch area while no frame is shown.
    void setTouchSize(const gx::Size& size) { _touchSize = size; }
    virtual bool getChangeAction() const { return _changeAction; }
    virtual void setChangeAction(bool changed) { _changeAction = changed; }
    virtual bool getFlipX() const { return _flipX; }
    virtual void setFlipX(bool flip) { _flipX = flip; }
    virtual bool getFlipY() const { return _flipY; }
    virtual void setFlipY(bool flip) { _flipY = flip; }
    int getTransform() const { return _transform; }

    // The file of the shown set, "" without data.
    std::string getSource() const;
    // The bounds of the current frame, scaled unless asked otherwise.
    gx::Size getFrameSize(bool unscaled = false);
    float getMaxFrameHeight(bool unscaled = false) const;
    // A known action's bounds in node space; the zero rectangle for an unknown one; the
    // current action's for an empty name.
    gx::Rect getActionRect(const std::string& actionName) const;
    // The key point of the named action (which becomes current without restarting), else of
    // the current one; (0, 0) when missing.
    gx::Vec2 getActionKeyPoint(const std::string& key, const std::string& actionName = std::string());
    // x negated under flipX, y under flipY.
    gx::Vec2 flipPoint(const gx::Vec2& point) const;
    // A new sprite showing the same set and action; handlers, flips and speed stay behind.
    SPX_Sprite* clone() const;
    // A detached node showing one frame of the named action (the current one when the name
    // is empty or unknown); null without data, entries or a valid frame.
    SPX_FrameNode* createFrameNode(const std::string& actionName = std::string(), int frameIndex = 0);
    SPX_FrameNode* getFrameNode() const { return _frameNode.get(); }

    // Colour effects of the frame node.
    void setDiscolored(bool discolored);
    void setHSB(float hue, float saturation, float brightness);
    void setShaderWhiteEnabled(bool enabled);
    void setShaderWhiteRate(float rate);

    // Handlers; each kind keeps one. Frame handlers are kept per action and frame: frame -1
    // is the end of the action, and the empty name with -1 the end of any action.
    void addFrameEventHandler(const FrameHandler& handler, const std::string& actionName, int frame);
    void removeFrameEventHandler(const std::string& actionName, int frame = -1);
    void addClickEventHandler(const SpriteHandler& handler) { _clickHandler = handler; }
    void removeClickEventHandler() { _clickHandler = nullptr; }
    void addEachFrameEventHandler(const EachFrameHandler& handler) { _eachFrameHandler = handler; }
    void removeEachFrameEventHandler() { _eachFrameHandler = nullptr; }
    void addLoadedDataEventHandler(const SpriteHandler& handler) { _loadedDataHandler = handler; }
    void removeLoadedDataEventHandler() { _loadedDataHandler = nullptr; }
    void addLoadedImageEventHandler(const SpriteHandler& handler) { _loadedImageHandler = handler; }
    void removeLoadedImageEventHandler() { _loadedImageHandler = nullptr; }
    void addTouchEventHandler(const TouchHandler& handler) { _touchHandler = handler; }
    void removeTouchEventHandler() { _touchHandler = nullptr; }

    void removeMissingResourceListener();
    void removeImagesLoadedListener();
    bool isWaitingForImages() const { return static_cast<bool>(_imagesLoadedListener); }
    bool isWaitingForDownload() const { return static_cast<bool>(_missingResourceListener); }

    virtual bool hitTest(gx::Touch* touch);

    void onEnter() override;
    void onExit() override;
    // Shows the current frame through the frame node; draws nothing itself.
    using gx::Layer::draw;
    void draw(gx::Renderer* renderer, const gx::Mat4& transform, std::uint32_t flags) override;
    // Counts down to the loaded-data and loaded-image handlers, then visits as a node does.
    using gx::Layer::visit;
    void visit(gx::Renderer* renderer, const gx::Mat4& parentTransform, std::uint32_t parentFlags) override;
    // Applies the current action's flip and rotation code.
    void updateTransform() override;
    GX_SCRIPT_SAFE("runs the sprite's own touch handling for the touch given, as its listener does")
    bool onTouchBegan(gx::Touch* touch, gx::Event* event) override;
    GX_SCRIPT_SAFE("runs the sprite's own touch handling for the touch given, as its listener does")
    void onTouchMoved(gx::Touch* touch, gx::Event* event) override;
    GX_SCRIPT_SAFE("runs the sprite's own touch handling for the touch given, as its listener does")
    void onTouchEnded(gx::Touch* touch, gx::Event* event) override;
    GX_SCRIPT_SAFE("runs the sprite's own touch handling for the touch given, as its listener does")
    void onTouchCancelled(gx::Touch* touch, gx::Event* event) override;

protected:
    // Also the frame node, a child a script may take away while the sprite keeps it.
    void listHolds(std::vector<const gx::Ref*>& holds) const override;

    SPX_Sprite();
    bool init() override;

private:
    friend class SPX_DataCache;

    const SPX_Action* currentAction() const;
    const SPX_FrameEntry* currentEntry() const;
    const SPX_Frame* currentFrame() const;
    void show(SPX_AnimationData* data);
    void waitForImages(SPX_AnimationData* data);
    void waitForDownload(const std::string& fileName);
    void applyRequestedAction();
    void layoutActionRect();
    void layoutFrameNode();
    void refreshFrame();
    void stepFrame(float dt);
    void nextFrame();
    void callFrameHandler(const std::string& key, const std::string& actionName, int frame);

    SPX_AnimationData* _data = nullptr;
    std::map<std::string, FrameHandler> _frameEventHandlers;
    SpriteHandler _clickHandler;
    EachFrameHandler _eachFrameHandler;
    SpriteHandler _loadedDataHandler;
    int _loadedDataCountdown = -1;
    SpriteHandler _loadedImageHandler;
    int _loadedImageCountdown = -1;
    TouchHandler _touchHandler;
    int _transform = 0;
    gx::RefPtr<SPX_FrameNode> _frameNode;
    std::string _requestedAction;
    int _requestedFrame = 0;
    gx::Rect _actionRect;
    gx::Size _touchSize;
    int _actionIndex = 0;
    int _frameIndex = 0;
    std::uint32_t _frameStartTime = 0;
    int _extraFrameDelay = 0;
    std::uint32_t _lastUpdateTime = 0;
    float _speedScale = 1.0f;
    float _frameTimeAccumulator = 0;
    bool _stopped = false;
    bool _actionEnded = false;
    bool _restartFrameClock = true;
    bool _changeAction = true;
    bool _flipX = false;
    bool _flipY = false;
    unsigned int _updateInterval = 0;
    // Held: a script may remove the dispatcher's listeners behind the sprite's back.
    gx::RefPtr<gx::EventListenerCustom> _missingResourceListener;
    gx::RefPtr<gx::EventListenerCustom> _imagesLoadedListener;
};
