#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/RefPtr.h"
#include "base/TrackedRef.h"
#include "math/Quaternion.h"

namespace gx {
class Sprite3D;

namespace fx {

struct EffectArchetype;
class BatchRenderer;
class EmptyLayer;

// The scene node that plays one keyframed effect file: it builds the file's layer tree,
// advances a clock of 30 frames a second while playing, drives the layers frame by frame,
// loops or ends, reports chosen frames, the end and the shake strength, and draws what the
// layers queued into its batch renderer once per visit, after its children. Every effect
// starts tilted 0.611 radians about X. Main thread.
//
// FxEffect.cpp holds creation, state and drawing; FxEffectPlayback.cpp the clock and the
// callbacks.
class FxEffect : public Node {
public:
    using Callback = std::function<void()>;
    using ShakeCallback = std::function<void(float)>;

    static constexpr float kTiltRadians = 0.611f;

    // The archetype comes from the process-wide cache; a missing or broken file gives a node
    // that plays nothing, and the files it lacks are requested for a later attempt.
    static FxEffect* create(const std::string& path, int option = 0);

    FxEffect();
    ~FxEffect() override;

    // False, with a log line, when the node already has an archetype or none is given.
    bool initWithArchetype(const EffectArchetype* archetype);

    void play();
    void setStartFrame(int frame);
    void setLoopCount(int count);
    // 0 without an archetype.
    int getMaxKeyFrame() const;
    // Replaces the callback of that frame.
    void insertCallBack(int frame, const Callback& callback);
    void setEndCallBack(const Callback& callback);
    void setShakeCallBack(const ShakeCallback& callback);

    // Hangs the layers that ask for it on the model's bones, then becomes the model's child. A
    // model that is this effect or holds it (one below it, say) is refused with a log line.
    void attachToModel(Sprite3D* model);
    // Takes the hung layers off the bones and leaves the parent; the effect is done then.
    void removeFromModel();

    // Calls back once with whether the effect and the files it names are all present, after
    // requesting the missing ones.
    static void checkExistAndDownload(const std::string& path, const std::function<void(bool)>& callback);

    // The process-wide flag of the mask texture-coordinate transforms.
    static void setMaskScaleOffsetFirst(bool first);
    static bool isMaskScaleOffsetFirst();

    // What layers and drawables read.
    BatchRenderer* getBatchRenderer() const { return _batchRenderer.get(); }
    int getOption() const { return _option; }
    bool isAttachedToModel() const { return !_attachedLayers.empty(); }
    void setParticleSpaceNode(Node* node);
    Node* getParticleSpaceNode();

    void setRotation(float rotation) override;
    void setRotation3D(const Vec3& rotation) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void update(float dt) override;

    // What tests look at.
    const std::string& getPath() const { return _path; }
    bool isPlaying() const { return _playing; }
    int getCurrentFrame() const { return _currentFrame; }
    int getLoopCount() const { return _loopCount; }
    int getStartFrame() const { return _startFrame; }
    float getTiltAngle() const { return _tiltAngle; }
    EmptyLayer* getRoot() const { return _root; }
    const EffectArchetype* getArchetype() const { return _archetype; }

protected:
    // Also the layers hung on a model.
    void listHolds(std::vector<const Ref*>& holds) const override;

    void onChildDetached(Node* child) override;

private:
    void attachHangLayers(EmptyLayer* layer, Sprite3D* model);

    Quaternion _tiltRotation;
    float _tiltAngle = kTiltRadians;
    std::unique_ptr<BatchRenderer> _batchRenderer;
    std::vector<RefPtr<EmptyLayer>> _attachedLayers;
    EmptyLayer* _root = nullptr; // a node child until it leaves
    TrackedRef<Node> _particleSpaceNode;
    Callback _endCallback;
    ShakeCallback _shakeCallback;
    std::map<int, Callback> _keyFrameCallbacks;
    const EffectArchetype* _archetype = nullptr;
    std::string _path;
    float _elapsed = 0.0f;
    float _lastShake = 0.0f;
    int _currentFrame = 0;
    int _nextFrame = -1;
    int _startFrame = 0;
    int _loopCount = 1;
    int _loopsDone = 0;
    int _option = 0;
    bool _playing = false;
    bool _updateScheduled = false;
    // An empty node that was played reports its end once, at its next update.
    bool _emptyEndDue = false;
};

} // namespace fx
} // namespace gx
