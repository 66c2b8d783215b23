#pragma once

#include "2d/Scene.h"
#include "GLScriptingTestSupport.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventTouch.h"
#include "event/Touch.h"

namespace gxtest {

// A running scene the scripts reach as the globals "director" and "scene", frames that end
// with the release pool cleared (what only the tree held is freed there), and touches.
class LuaRunningSceneTest : public GLScriptingTest {
protected:
    void SetUp() override {
        GLScriptingTest::SetUp();
        if (HasFatalFailure())
            return;
        director->getEventDispatcher()->setEnabled(true);
        director->runWithScene(gx::Scene::create());
        frame();
        run("director = gx.Director:getInstance(); scene = director:getRunningScene()");
    }

    void frame() {
        director->drawScene();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }

    // (x, y) with y up from the bottom of the screen.
    void touch(gx::EventTouch::EventCode code, float x, float y) {
        gx::EventTouch event;
        event.setEventCode(code);
        _touch.setTouchInfo(0, x, director->getWinSize().height - y);
        event.getTouches().push_back(&_touch);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    gx::Touch _touch;
};

} // namespace gxtest
