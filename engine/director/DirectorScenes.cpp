#include "director/Director.h"

#include <GLES2/gl2.h>

#include "2d/FontAtlasRegistry.h"
#include "2d/FontFNT.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/FrameHold.h"
#include "base/Log.h"
#include "base/TrackedRef.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "io/FileUtils.h"
#include "platform/ApplicationProtocol.h"
#include "platform/EAGLView.h"
#include "platform/GLView.h"
#include "renderer/Configuration.h"
#include "renderer/GLStateCache.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "transitions/TransitionScene.h"

namespace gx {

void Director::setOpenGLView(GLView* openGLView) {
    // Remembered weakly: a view freed since (a closed window) is not taken back, nor another
    // object made at its address.
    if (openGLView)
        s_rememberedView.reset(openGLView);
    else
        openGLView = s_rememberedView.get();
    if (!openGLView || openGLView == _openGLView)
        return;

    // The capabilities are those of the view's own context.
    if (EAGLView* eaglView = openGLView->getEAGLView())
        eaglView->makeCurrent();
    Configuration::getInstance()->gatherGPUInfo();

    if (_openGLView)
        _openGLView->release();
    _openGLView = openGLView;
    _openGLView->retain();

    _winSizeInPoints = _openGLView->getDesignResolutionSize();

    // A new context starts from GL's defaults, whatever the cache remembers.
    GL::invalidateStateCache();
    setGLDefaultValues();
    _renderer->initGLView();
    if (!_defaultFBO) {
        _defaultFBO = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView);
        if (_defaultFBO)
            _defaultFBO->retain();
    }
    if (_stats)
        _stats->requestRebuild();
    // Events flow once there is something to draw on.
    _eventDispatcher->setEnabled(true);
}

void Director::setGLDefaultValues() {
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(_projection);
}

void Director::setAlphaBlending(bool on) {
    if (on)
        GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        GL::blendFunc(GL_ONE, GL_ZERO);
}

void Director::setDepthTest(bool on) {
    _renderer->setDepthTest(on);
}

void Director::setClearColor(const Color4F& clearColor) {
    _renderer->setClearColor(clearColor);
    if (experimental::FrameBuffer* fbo = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView))
        fbo->setClearColor(clearColor);
}

// Scenes

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director::runWithScene: the scene is null");
        return;
    }
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
    startAnimation(SetIntervalReason::BY_ENGINE);
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        log("Director::pushScene: the scene is null");
        return;
    }
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director::replaceScene: the scene is null");
        return;
    }
    if (!_runningScene) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene)
        return;
    // Held: the pending scene's handlers may replace or pop scenes, dropping the stack's hold.
    const RefPtr<Scene> hold(scene);
    if (_nextScene) {
        const RefPtr<Scene> pending(_nextScene);
        _nextScene = nullptr;
        if (pending->isRunning())
            pending->onExit();
        pending->cleanup();
    }
    _sendCleanupToScene = true;
    // The stack is empty only after the last scene was popped (the Director ends next pass).
    if (_scenesStack.empty())
        _scenesStack.pushBack(scene);
    else
        _scenesStack.replace(_scenesStack.size() - 1, scene);
    _nextScene = scene;
}

void Director::popScene() {
    if (_scenesStack.empty()) {
        log("Director::popScene: the scene stack is empty");
        return;
    }
    _scenesStack.popBack();
    if (_scenesStack.empty()) {
        end();
        return;
    }
    _sendCleanupToScene = true;
    _nextScene = _scenesStack.back();
}

void Director::popToSceneStackLevel(int level) {
    if (_scenesStack.empty()) {
        log("Director::popToSceneStackLevel: the scene stack is empty");
        return;
    }
    if (level == 0) {
        end();
        return;
    }
    if (level < 0 || level >= _scenesStack.size())
        return;

    // The running scene leaves at the switch, which sends it its exit and cleanup.
    if (_scenesStack.back() == _runningScene.get())
        _scenesStack.popBack();
    while (_scenesStack.size() > level) {
        // Off the stack before its handlers run, which may change the stack.
        const RefPtr<Scene> current(_scenesStack.back());
        _scenesStack.popBack();
        if (current->isRunning())
            current->onExit();
        current->cleanup();
    }
    if (_scenesStack.empty()) {
        end();
        return;
    }
    _nextScene = _scenesStack.back();
    _sendCleanupToScene = true;
}

// A transition sends the enter and exit calls of the two scenes it joins itself: the scene
// it covers gets no exit here when it arrives, and the scene it ends with gets no enter
// here when it leaves. When another scene cuts a transition short, that scene is entered
// here, and the scene the transition was bringing in leaves with it.
void Director::setNextScene() {
    _eventDispatcher->dispatchEvent(_beforeSetNextScene.get());
    // Held: the leaving scene's handlers may pop or replace scenes, dropping the stack's hold on
    // the next one.
    RefPtr<Scene> next(_nextScene);
    if (!next)
        return;

    const auto* runningTransition = dynamic_cast<TransitionScene*>(_runningScene.get());
    const bool nextIsTransition = dynamic_cast<TransitionScene*>(next.get()) != nullptr;
    bool enteredByTransition = runningTransition && runningTransition->getInScene() == next.get();

    if (const RefPtr<Scene> leaving = _runningScene) {
        if (!nextIsTransition) {
            leaving->onExitTransitionDidStart();
            leaving->onExit();
            if (_sendCleanupToScene)
                leaving->cleanup();
            if (runningTransition && !enteredByTransition)
                leaveInSceneOf(runningTransition, _sendCleanupToScene);
            // A handler asked for another scene meanwhile (a second pop, a replace): that one
            // comes in instead.
            if (_nextScene && _nextScene != next.get()) {
                next.reset(_nextScene);
                enteredByTransition = runningTransition && runningTransition->getInScene() == next.get();
            }
        }
        // Commands queued this frame before the switch (a render texture drawn from an
        // update) still point into the old scene: it lives until the frame is drawn.
        FrameHold::keep(leaving.get());
    }
    _runningScene = next;
    _nextScene = nullptr;
    if (!enteredByTransition) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }

    _eventDispatcher->dispatchEvent(_afterSetNextScene.get());
}

void Director::leaveInSceneOf(const TransitionScene* transition, bool cleanup) {
    Scene* abandoned = transition->getInScene();
    if (abandoned->isRunning()) {
        abandoned->onExitTransitionDidStart();
        abandoned->onExit();
    }
    if (cleanup)
        abandoned->cleanup();
}

void Director::setNotificationNode(Node* node) {
    // Held: the old node's handlers may set another one, or free either.
    const RefPtr<Node> hold(node);
    const RefPtr<Node> old = _notificationNode;
    _notificationNode.reset(node);
    if (old) {
        // The frame may be visiting it now.
        Node::keepForDrawing(old.get());
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    if (node && _notificationNode.get() == node && !node->isRunning()) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

void Director::purgeCachedData() {
    FontFNT::purgeCachedData();
    FontAtlasRegistry::purgeCachedData();
    if (_openGLView && _textureCache) {
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        _textureCache->removeUnusedTextures();
        log("%s\n", _textureCache->getCachedTextureInfo().c_str());
    }
    FileUtils::getInstance()->purgeCachedEntries();
}

} // namespace gx
