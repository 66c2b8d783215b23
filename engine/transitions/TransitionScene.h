#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <utility>

#include "2d/Scene.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"

namespace gx {

class ActionInterval;
class FiniteTimeAction;

// The create pattern over initWithDuration, for every kind of transition: null (the object
// deleted) when the initialisation refuses.
template <class T, class... Args> T* createTransition(Args&&... args);

// A scene that the Director runs in place of a scene change: it holds the scene that ran
// when it was made (the out scene) and the scene that follows (the in scene), animates
// both for its duration and then asks the Director to replace itself by the in scene.
// It sends both scenes their enter and exit calls itself, and holds input back from its
// enter to its exit. Meant to be run once.
class TransitionScene : public Scene {
public:
    enum class Orientation {
        LEFT_OVER = 0,
        RIGHT_OVER = 1,
        UP_OVER = 0,
        DOWN_OVER = 1,
    };

    // Autoreleased; null when initialisation fails.
    static TransitionScene* create(float t, Scene* scene);

    // The out scene is the Director's running scene; without one, an empty scene that is
    // entered at once so that it can run actions.
    GX_SCRIPT_SAFE("a transition is made once: a second init logs and answers false")
    virtual bool initWithDuration(float t, Scene* scene);
    // Refused: a transition without its scenes could not be entered or drawn (a script's new).
    bool init() override;

    // Both scenes back to their plain place, the in scene shown and the out scene hidden;
    // the Director switches to the in scene at the next frame.
    void finish();
    void hideOutShowIn();

    Scene* getInScene() const { return _inScene.get(); }
    Scene* getOutScene() const { return _outScene.get(); }
    float getDuration() const { return _duration; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    TransitionScene();
    ~TransitionScene() override;

protected:
    // Also the in and out scenes.
    void listHolds(std::vector<const Ref*>& holds) const override;

    // It enters, leaves and draws the scenes it joins: inside one of them it would do so
    // through itself without end.
    bool canBeChild() const override { return false; }
    // Which scene is drawn over the other; the in scene unless a kind says otherwise.
    virtual void sceneOrder();
    // Scheduled by finish: hands the Director the in scene.
    void setNewScene(float dt);
    // A call of finish as an action.
    FiniteTimeAction* finishAction();
    // A call of one of this transition's steps as an action. The action holds no reference:
    // a scene may keep it, paused, after a transition cut short by another scene has gone,
    // and it must neither keep the transition alive nor call into it once it has gone or left.
    FiniteTimeAction* stepAction(std::function<void(TransitionScene*)> step);

    RefPtr<Scene> _inScene;
    RefPtr<Scene> _outScene;
    float _duration = 0.0f;
    bool _isInSceneOnTop = false;
    bool _isSendCleanupToScene = false;
};

// A transition with a direction: which side the new scene comes over from.
class TransitionSceneOriented : public TransitionScene {
public:
    static TransitionSceneOriented* create(float t, Scene* scene, Orientation orientation);

    GX_SCRIPT_SAFE("a transition is made once: a second init logs and answers false")
    virtual bool initWithDuration(float t, Scene* scene, Orientation orientation);
    using TransitionScene::initWithDuration;

protected:
    Orientation _orientation = Orientation::LEFT_OVER;
};

// The transitions whose movement is eased: each wraps its action in its easing.
class TransitionEaseScene {
public:
    virtual ~TransitionEaseScene() = default;
    virtual ActionInterval* easeActionWithAction(ActionInterval* action) = 0;
};

template <class T, class... Args> T* createTransition(Args&&... args) {
    T* transition = new (std::nothrow) T();
    if (transition && transition->initWithDuration(std::forward<Args>(args)...)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

} // namespace gx
