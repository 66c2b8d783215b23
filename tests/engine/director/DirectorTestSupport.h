#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "host/storage/Paths.h"
#include "host/storage/Settings.h"
#include "platform/DirectorCaller.h"
#include "platform/GLView.h"
#include "support/TempFolder.h"

using Events = std::vector<std::string>;

// The application's data root (settings, Documents, Caches) in a fresh temporary
// folder for the life of the object, so a test never writes to the user's. The root in
// force before comes back afterwards: a program whose fixtures set one root for the whole
// process (and singletons that learnt it) would otherwise go on in the user's.
class ScopedDataRoot {
public:
    ScopedDataRoot() {
        if (const char* before = getenv("VOSTEL_DATA_ROOT"))
            _before = before;
        setenv("VOSTEL_DATA_ROOT", (_folder / "data").c_str(), 1);
    }
    ~ScopedDataRoot() {
        if (_before.empty())
            unsetenv("VOSTEL_DATA_ROOT");
        else
            setenv("VOSTEL_DATA_ROOT", _before.c_str(), 1);
        // The settings store goes with the folder: written while it is there, then read at
        // the root in force again, so the next test neither sees its keys nor writes here.
        host::Settings::standard().reopen(host::Paths::settingsFile());
    }

private:
    std::string _before;
    testsupport::TempFolder _folder;
};

// Destroys the Director the way a soft restart does (the process goes on), then ends
// the view it had for good.
inline void destroyDirector() {
    gx::Director* director = gx::Director::getInstance();
    gx::GLView* view = director->getOpenGLView();
    director->runPurification([] {});
    director->mainLoop();
    if (view)
        view->end();
    gx::DirectorCaller::destroy();
}

// A fresh Director whose events flow without a GL view; names of the Director's
// events are recorded in the order dispatched.
class DirectorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        director = gx::Director::getInstance();
        director->getEventDispatcher()->setEnabled(true);
    }
    void TearDown() override { destroyDirector(); }

    void recordDirectorEvents() {
        for (const char* name : {gx::Director::EVENT_BEFORE_UPDATE, gx::Director::EVENT_AFTER_UPDATE,
                                 gx::Director::EVENT_BEFORE_DRAW, gx::Director::EVENT_BEFORE_SET_NEXT_SCENE,
                                 gx::Director::EVENT_AFTER_SET_NEXT_SCENE, gx::Director::EVENT_AFTER_VISIT,
                                 gx::Director::EVENT_AFTER_DRAW, gx::Director::EVENT_RESET}) {
            director->getEventDispatcher()->addCustomEventListener(
                name, [this](gx::EventCustom* event) { events.push_back(event->getEventName()); });
        }
    }

    ScopedDataRoot dataRoot;
    gx::Director* director = nullptr;
    std::vector<std::string> events;
};
