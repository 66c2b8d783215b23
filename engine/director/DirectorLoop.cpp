#include "director/Director.h"

#include <sys/time.h>

#include <cstdint>

#include "2d/Node.h"
#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/FramePass.h"
#include "base/ScriptRefusal.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "platform/GLView.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Renderer.h"
#include "scheduler/Scheduler.h"

namespace gx {

namespace {

// The frame-skip advisor's counters.
int s_lowFrameRateCount = 0;
int s_skipCounter = 1;

} // namespace

void Director::mainLoop(float dt) {
    _deltaTime = dt;
    _deltaTimePassedByCaller = true;
    mainLoop();
}

void Director::mainLoop() {
    const FramePass::Scope pass(FramePass::Frame, this);
    timeval now;
    gettimeofday(&now, nullptr);
    // Wraps about every 49.7 days, by design; computed unsigned so the wrap is defined.
    std::uint32_t milliseconds =
        static_cast<std::uint32_t>(now.tv_sec) * 1000u + static_cast<std::uint32_t>(now.tv_usec / 1000);
    s_mainLoopTime = static_cast<std::int32_t>(milliseconds);

    // Asked by a script (director:mainLoop() outside a frame), the loop serves no purge or restart:
    // the script's own call is still on the stack, and a purge closes its state. The pass after
    // the call has returned serves it.
    const bool scriptCallUnderWay = ScriptRefusal::isInBoundCall();
    if (_purgeDirectorInNextLoop && !scriptCallUnderWay) {
        _purgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (_restartDirectorInNextLoop && !scriptCallUnderWay) {
        _restartDirectorInNextLoop = false;
        restartDirector();
    } else if (!_invalid) {
        drawScene();
        ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
}

int Director::getMainLoopTime() const {
    return s_mainLoopTime;
}

void Director::setMainLoopTime(int milliseconds) {
    s_mainLoopTime = milliseconds;
}

void Director::calculateDeltaTime() {
    if (_nextDeltaTimeZero) {
        _deltaTime = 0.0f;
        _nextDeltaTimeZero = false;
        return;
    }
    if (!_deltaTimePassedByCaller) {
        auto now = std::chrono::steady_clock::now();
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - _lastUpdate).count();
        _deltaTime = static_cast<float>(micros) / 1000000.0f;
        _lastUpdate = now;
    }
    if (_deltaTime < 0.0f)
        _deltaTime = 0.0f;
}

void Director::drawScene() {
    const FramePass::Scope pass(FramePass::Frame, this);
    calculateDeltaTime();

    if (_openGLView)
        _openGLView->pollEvents();

    if (!_paused) {
        _eventDispatcher->dispatchEvent(_eventBeforeUpdate.get());
        _scheduler->update(_deltaTime);
        _eventDispatcher->dispatchEvent(_eventAfterUpdate.get());
    } else {
        runQueuedFunctionsWhilePaused();
    }

    _renderer->clear();
    experimental::FrameBuffer::clearAllFBOs();
    _eventDispatcher->dispatchEvent(_eventBeforeDraw.get());

    if (_nextScene)
        setNextScene();
    // A script's begin without its end would send the scene, this frame and every frame
    // after, to a queue that is never drawn.
    RenderTexture::endLeftOpen(true);

    pushMatrix(MatrixStackType::MODELVIEW);
    {
        // What a handler takes out of the tree from here on lives until the pool is cleared
        // after the render: visits under way and queued commands still read it.
        const FramePass::Scope drawing(FramePass::Draw, this);

        if (_runningScene) {
            _renderer->clearDrawStats();
            if (_openGLView)
                _openGLView->renderScene(_runningScene.get(), _renderer.get());
            _eventDispatcher->dispatchEvent(_eventAfterVisit.get());
        }

        if (_notificationNode)
            _notificationNode->visit(_renderer.get(), Mat4::IDENTITY, 0);
        if (_displayStats)
            showStats(true);

        _frameRate = 1.0f / _deltaTime;

        _renderer->render();
        RenderTexture::endLeftOpen(false);
        RenderTexture::letGoOfUnrenderedSaves();
    }
    if (_stats)
        _stats->recordDrawStats(*_renderer);
    _eventDispatcher->dispatchEvent(_eventAfterDraw.get());

    popMatrix(MatrixStackType::MODELVIEW);

    ++_totalFrames;

    if (_openGLView)
        _openGLView->swapBuffers();
}

bool Director::checkSkipRender() {
    if (_frameRate < 30.0f)
        s_lowFrameRateCount = s_lowFrameRateCount > 9999 ? 60 : s_lowFrameRateCount + 1;
    else
        s_lowFrameRateCount = 0;
    int limit = s_lowFrameRateCount >= 60 ? 3 : 2;
    bool result = s_skipCounter < limit;
    s_skipCounter = result ? s_skipCounter + 1 : 1;
    return result;
}

void Director::showStats(bool show) {
    if (_stats)
        _stats->step(show, _deltaTime, _secondsPerFrame);
}

} // namespace gx
