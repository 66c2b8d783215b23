#include "director/Director.h"

#include <cstdlib>

#include "2d/DrawPrimitives.h"
#include "2d/AnimationCache.h"
#include "2d/FontAtlasRegistry.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "2d/Node.h"
#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "3d/Sprite3DMaterial.h"
#include "actions/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/ScriptEngineHolder.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "io/FileUtils.h"
#include "io/UserDefault.h"
#include "platform/AccelerometerDispatcher.h"
#include "platform/Application.h"
#include "platform/ApplicationProtocol.h"
#include "platform/GLView.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "scheduler/AsyncTaskPool.h"
#include "scheduler/Scheduler.h"
#include "transitions/TransitionScene.h"
#include "io/MissingFile.h"

namespace gx {

void Director::end() {
    _purgeDirectorInNextLoop = true;
}

void Director::restart() {
    _restartDirectorInNextLoop = true;
}

void Director::runPurification(const std::function<void()>& callback) {
    if (!callback)
        return;
    s_purificationCallback = callback;
    s_purification = true;
    _purgeDirectorInNextLoop = true;
}

void Director::purgeDirector() {
    reset();

    // A soft restart keeps the view (and this Director's reference to it) for the next Director.
    if (_openGLView && !s_purification) {
        _openGLView->end();
        _openGLView = nullptr;
    }

    release();

    Application* application = Application::getInstance();
    if (!s_purification) {
        // The application ends what it runs while the static objects it reaches still live.
        if (application)
            application->applicationWillEnd();
        std::exit(0);
    }

    if (application)
        application->applicationWillRestart();
    s_purification = false;
    // Taken out first: the new Director the callback builds empties the stored one.
    std::function<void()> callback = std::move(s_purificationCallback);
    s_purificationCallback = nullptr;
    callback();
}

void Director::restartDirector() {
    reset();
    _textureCache = new TextureCache();
    _scheduler->scheduleUpdate(_actionManager.get(), Scheduler::PRIORITY_SYSTEM, false);
    ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    startAnimation(SetIntervalReason::BY_ENGINE);
    if (ScriptEngineProtocol* engine = ScriptEngineHolder::getInstance()->getScriptEngine()) {
        ScriptEvent scriptEvent(kRestartGame, nullptr);
        engine->sendEvent(scriptEvent);
    }
}

void Director::reset() {
    // Held: the scene's handlers may run scene calls of their own.
    if (const RefPtr<Scene> running = _runningScene) {
        const auto* transition = dynamic_cast<TransitionScene*>(running.get());
        running->onExit();
        running->cleanup();
        // A transition cut short leaves its in scene entered: a particle system there would
        // stay in the list of systems on stage, holding this Director's scheduler, action
        // manager and dispatcher past a soft restart.
        // The out scene has left with it, but is cleaned up only when it hands over; until
        // then its actions would keep its nodes in the action manager a restart keeps.
        if (transition) {
            leaveInSceneOf(transition, true);
            transition->getOutScene()->cleanup();
        }
    }
    _runningScene.reset();
    _nextScene = nullptr;
    // No frame is left to draw them; open, they would hold their textures.
    RenderTexture::endLeftOpen(false);

    _eventDispatcher->dispatchEvent(_eventResetDirector.get());
    _scheduler->unscheduleAll();
    // Keeps the listeners of the dispatcher's reserved custom ids.
    _eventDispatcher->removeAllEventListeners();

    if (const RefPtr<Node> notification = _notificationNode) {
        notification->onExit();
        notification->cleanup();
    }
    _notificationNode.reset();

    _scenesStack.clear();
    // A scene a reset listener chose went with the stack: no frame may switch to it.
    if (_nextScene) {
        log("Director: the scene chosen during the reset is dropped with the scene stack");
        _nextScene = nullptr;
    }
    // Commands a script queued between frames (a visit into a render texture) point into
    // the scenes just freed; nothing of them is drawn.
    _renderer->clean();
    RenderTexture::letGoOfUnrenderedSaves();
    stopAnimation();

    // Shared services start afresh after a reset; whoever needs their settings sets them again.
    if (_stats)
        _stats->releaseLabels();
    FontFNT::purgeCachedData();
    FontAtlasRegistry::purgeCachedData();
    FontFreeType::shutdownFreeType();
    // The task pool and the texture loader go first: their running loads must finish
    // before the file layer goes.
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    AsyncTaskPool::destroyInstance();
    if (_textureCache)
        _textureCache->waitForQuit();
    FileUtils::destroyInstance();
    // The next run names each missing file again.
    MissingFile::forgetNoted();
    UserDefault::destroyInstance();
    DrawPrimitives::free();
    // Materials read from files, and the ready-made ones, hold program states of the caches
    // below; the next game reads its files afresh.
    Sprite3DMaterial::releaseCachedMaterial();
    Sprite3DMaterial::releaseBuiltInMaterial();
    GLProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GL::invalidateStateCache();
    // Last: textures made while the caches above went away are the cache's to drop.
    if (_textureCache) {
        _textureCache->release();
        _textureCache = nullptr;
    }

    // The accelerometer keeps reporting to this Director's dispatcher after a restart.
    AccelerometerDispatcher::getInstance()->setEventDispatcher(_eventDispatcher.get());
}

} // namespace gx
