#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "base/RefPtr.h"
#include "base/TrackedRef.h"
#include "base/Vector.h"
#include "game/skin/PickableModelSprite.h"
#include "game/skin/SkinFlowEffect.h"

class ClipAnimate3D;
class SkinAnimation3D;

namespace gx {
class EventListenerCustom;
class Mesh;
class Texture2D;
} // namespace gx

// The node with which scripts show a skinned character: a model folder (its source), a
// texture chosen by name (its material), flow layers, parts on bones, whitening and a clip
// action with an optional next action. Model, texture and clip files the game file list
// holds are requested when missing and applied when they arrive. Main thread.
//
// SkinNode.cpp holds the source, material, flow, parts and drawing; SkinNodeActions.cpp the
// actions.
class SkinNode : public PickableModelSprite {
public:
    using EventCallback = std::function<void(const std::string& name, const std::string& argument)>;
    using RemoveCallback = std::function<void()>;

    // The event given once a source has loaded, with the source path.
    static const char* const EVENT_SET_SOURCE_SUCCESS;

    // Autoreleased; initialised only once a source loads.
    static SkinNode* create();

    ~SkinNode() override;

    void onEnter() override;
    void onExit() override;
    void visit(gx::Renderer* renderer, const gx::Mat4& parentTransform, std::uint32_t parentFlags) override;
    bool init() override;
    gx::AttachNode* getAttachNode(const std::string& boneName) override;

    // False while the model is missing; a listed model file is then waited for.
    bool setSource(const std::string& path);
    const std::string& getSource() const { return getModelPath(); }
    void setMaterial(const std::string& name);
    const std::string& getMaterial() const { return _materialName; }
    void setFlowEffect(const std::string& name);
    const std::string& getFlowEffect() const { return _flow.getName(); }
    void setWhiteRate(float rate);
    float getWhiteRate() const { return _whiteRate; }
    // Retained until detached; a part attached already stays where it is. Null, or a part that
    // is the node itself or holds it (one of its parents, a skin node it is attached to), which
    // would never be freed, is refused with a log line, and false.
    bool attachPart(gx::Node* part, const std::string& boneName);
    void detachPart(gx::Node* part);
    bool isAnimationUpdated() const { return _animationUpdated; }
    void setEventListener(const EventCallback& callback, const RemoveCallback& removed);
    void removeEventListener();

    void setAction(const std::string& name, float blendTime);
    void setActionWithNext(const std::string& name, const std::string& next, float blendTime,
                           float nextBlendTime);
    const std::string& getAction() const { return _action; }
    void setLoop(bool loop);
    void setSpeed(float speed);
    void pauseAction() { _paused = true; }
    void resumeAction() { _paused = false; }
    void replayAction();
    float getActionTime() const;
    void skipActionTime(float seconds) { _extraTime = seconds; }

    void updateAnimation(float dt);
    void playClip(SkinAnimation3D* clip, float blendTime);
    void onClipEnd();
    void setHasModel(bool hasModel) { _hasModel = hasModel; }
    bool hasModel() const { return _hasModel; }
    void applyMaterials(bool alphaTest);

    // What tests look at.
    const std::string& getNextAction() const { return _nextAction; }
    ClipAnimate3D* getClipAction() const { return _clipAction.get(); }
    SkinFlowEffect& getFlow() { return _flow; }

protected:
    // Also the parts.
    void listHolds(std::vector<const gx::Ref*>& holds) const override;

    SkinNode();

    void playAction(const std::string& folder, const std::string& name, float blendTime);
    void advanceAnimation(float dt);
    void updateClipQuality();
    void waitForClip(const std::string& folder, const std::string& name, float blendTime);
    void waitForClipWithNext(const std::string& folder, const std::string& name, const std::string& next,
                             float blendTime, float nextBlendTime);

private:
    void applySkinProgram(gx::Mesh* mesh, bool alphaTest);
    void forEachMesh(const std::function<void(gx::Mesh*)>& visitor) const;
    std::string defaultTexturePath() const;
    void attachToBone(gx::Node* part, const std::string& boneName);
    // The parts, held: their enter and exit handlers may detach parts meanwhile.
    gx::Vector<gx::Node*> partNodes() const;
    // Asks for a listed missing file and listens for it; false when it is not listed.
    bool waitForFile(const std::string& file, gx::TrackedRef<gx::EventListenerCustom>& slot,
                     std::function<void()> arrived);
    void removeListener(gx::TrackedRef<gx::EventListenerCustom>& slot);
    void reportEvent(const std::string& name, const std::string& argument);

    SkinFlowEffect _flow;
    std::unordered_map<gx::Node*, std::string> _parts; // each part retained
    std::string _materialName;
    std::string _action;
    std::string _nextAction;
    gx::RefPtr<ClipAnimate3D> _clipAction;
    float _speed = 1.0f;
    float _whiteRate = 0.0f;
    float _nextBlendTime = 0.0f;
    float _extraTime = 0.0f;
    bool _hasModel = false;
    bool _paused = false;
    bool _actionPending = false;
    bool _loop = true;
    bool _animationUpdated = false;
    // The event dispatcher owns them; a script may remove them there first.
    gx::TrackedRef<gx::EventListenerCustom> _modelListener;
    gx::TrackedRef<gx::EventListenerCustom> _textureListener;
    gx::TrackedRef<gx::EventListenerCustom> _clipListener;
    EventCallback _eventCallback;
    RemoveCallback _removeCallback;
};
