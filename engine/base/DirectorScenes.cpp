#include "base/Director.h"

#include "2d/Scene.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"

namespace gx {

void Director::setOpenGLView(GLView* openGLView) {
    if (openGLView)
        s_rememberedView = openGLView;
    else
        openGLView = s_rememberedView;
    if (!openGLView || openGLView == _openGLView)
        return;
    if (_openGLView)
        _openGLView->release();
    _openGLView = openGLView;
    _openGLView->retain();
    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    // Events flow once there is something to draw on.
    _eventDispatcher->setEnabled(true);
}

void Director::setClearColor(const Color4F& clearColor) {
    _renderer->setClearColor(clearColor);
}

void Director::runWithScene(Scene* scene) {
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
    startAnimation(SetIntervalReason::BY_ENGINE);
}

// Transition scenes, which send the enter and exit calls of the scenes they join
// themselves, arrive with the transitions; until then every switch sends them here.
void Director::setNextScene() {
    _eventDispatcher->dispatchEvent(_beforeSetNextScene);

    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene)
            _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = _nextScene;
    _nextScene->retain();
    _nextScene = nullptr;
    _runningScene->onEnter();
    _runningScene->onEnterTransitionDidFinish();

    _eventDispatcher->dispatchEvent(_afterSetNextScene);
}

} // namespace gx
