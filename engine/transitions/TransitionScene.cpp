#include "transitions/TransitionScene.h"

#include "actions/ActionInstant.h"
#include "base/Log.h"
#include "base/TrackedRef.h"
#include "base/ScriptEngineProtocol.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"

#include <utility>

namespace gx {

namespace {
EventDispatcher* transitionDispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

// The plain place of a scene that a transition moved, scaled, turned or viewed askew.
void resetScene(Scene* scene, bool visible) {
    scene->setVisible(visible);
    scene->setPosition(0.0f, 0.0f);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->setAdditionalTransform(nullptr);
}
} // namespace

TransitionScene* TransitionScene::create(float t, Scene* scene) {
    auto* transition = new (std::nothrow) TransitionScene();
    if (transition && transition->initWithDuration(t, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

TransitionScene::TransitionScene() = default;

TransitionScene::~TransitionScene() = default;

void TransitionScene::listHolds(std::vector<const Ref*>& holds) const {
    Scene::listHolds(holds);
    if (_inScene)
        holds.push_back(_inScene.get());
    if (_outScene)
        holds.push_back(_outScene.get());
}

bool TransitionScene::initWithDuration(float t, Scene* scene) {
    if (!scene) {
        log("TransitionScene: no incoming scene");
        return false;
    }
    // A second init would take the transition itself, once run, as its out scene, and leave
    // the scenes it entered without their exit.
    if (_inScene) {
        log("TransitionScene: a transition is made once; create another");
        return false;
    }
    Scene* running = Director::getInstance()->getRunningScene();
    // It would be entered twice and left for good when the transition ends.
    if (scene == running) {
        log("TransitionScene: the incoming scene is the running scene");
        return false;
    }
    // Both scenes are visited and passed the life-cycle calls from here, a level below it.
    if (!mayHoldPart(scene, "TransitionScene::initWithDuration") ||
        !mayHoldPart(running, "TransitionScene::initWithDuration"))
        return false;
    if (!Scene::init())
        return false;
    _duration = t;
    _inScene.reset(scene);
    _outScene.reset(running);
    if (!_outScene) {
        _outScene.reset(Scene::create());
        // Entered so that it can run actions like any running scene.
        _outScene->onEnter();
    }
    sceneOrder();
    return true;
}

bool TransitionScene::init() {
    log("TransitionScene: a transition is made by create with its incoming scene");
    return false;
}

void TransitionScene::sceneOrder() {
    _isInSceneOnTop = true;
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    if (_isInSceneOnTop) {
        _outScene->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outScene->visit(renderer, transform, flags);
    }
}

void TransitionScene::finish() {
    resetScene(_inScene.get(), true);
    resetScene(_outScene.get(), false);
    schedule(GX_SCHEDULE_SELECTOR(TransitionScene::setNewScene), 0.0f);
}

void TransitionScene::setNewScene(float) {
    unschedule(GX_SCHEDULE_SELECTOR(TransitionScene::setNewScene));
    Director* director = Director::getInstance();
    // Taken now: the replace below sets the Director's flag for the transition itself.
    _isSendCleanupToScene = director->isSendCleanupToScene();
    director->replaceScene(_inScene.get());
    _outScene->setVisible(true);
}

void TransitionScene::hideOutShowIn() {
    _inScene->setVisible(true);
    _outScene->setVisible(false);
}

FiniteTimeAction* TransitionScene::finishAction() {
    return stepAction([](TransitionScene* transition) { transition->finish(); });
}

FiniteTimeAction* TransitionScene::stepAction(std::function<void(TransitionScene*)> step) {
    // Weak: the tracker forgets the transition when it is destroyed, and the id tells it
    // from a later object made at the same address.
    TrackedRef<TransitionScene> weak(this);
    return CallFunc::create([weak, step = std::move(step)]() mutable {
        TransitionScene* self = weak.get();
        if (self && self->isRunning())
            step(self);
    });
}

void TransitionScene::onEnter() {
    if (sendScriptEventBefore(kNodeOnEnter))
        return;
    Scene::onEnter();
    // Only input waits: custom events (downloads, loaded images, life-cycle news) still
    // reach their listeners, or whatever waits for them would wait for ever.
    transitionDispatcher()->setInputEnabled(false);
    _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::onExit() {
    if (sendScriptEventBefore(kNodeOnExit))
        return;
    Scene::onExit();
    transitionDispatcher()->setInputEnabled(true);
    _outScene->onExit();
    _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    if (sendScriptEventBefore(kNodeOnCleanup))
        return;
    Scene::cleanup();
    if (_isSendCleanupToScene)
        _outScene->cleanup();
}

// Oriented

TransitionSceneOriented* TransitionSceneOriented::create(float t, Scene* scene, Orientation orientation) {
    auto* transition = new (std::nothrow) TransitionSceneOriented();
    if (transition && transition->initWithDuration(t, scene, orientation)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

bool TransitionSceneOriented::initWithDuration(float t, Scene* scene, Orientation orientation) {
    if (!TransitionScene::initWithDuration(t, scene))
        return false;
    _orientation = orientation;
    return true;
}

} // namespace gx
