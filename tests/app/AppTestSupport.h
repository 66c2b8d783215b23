#pragma once

#include <gtest/gtest.h>

#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "engine/director/DirectorTestSupport.h"
#include "host/app/Application.h"
#include "host/stubs/ChannelSdk.h"
#include "host/app/NotificationCenter.h"
#include "host/device/Screen.h"
#include "host/stubs/UserSystemStub.h"
#include "game/services/UserSystemImpl.h"
#include "game/services/UserSystemManager.h"

// A launched shell: the host application headless with a fixed frame delta, the
// game's application object and the platform delegate, with the recording user-system
// class, the game's own on the channel SDK stand-in, or none.
class ShellFixture : public ::testing::Test {
protected:
    enum class UserSystemClass { Recording, Channel, None };

    explicit ShellFixture(UserSystemClass userSystemClass = UserSystemClass::Recording)
        : _userSystemClass(userSystemClass) {}

    void SetUp() override {
        host::ClassRegistry::shared().remove(host::UserSystemStub::kClassName);
        UserSystemManager::destroyInstance();
        if (_userSystemClass == UserSystemClass::Recording)
            host::UserSystemStub::registerClass();
        else if (_userSystemClass == UserSystemClass::Channel)
            UserSystemImpl::registerClass();
        host::ChannelSdk::defaultInstance().clearCalls();
        host::Screen::main().setScale(1.0); // as a run on the desktop does
        host::ApplicationConfig config;
        config.headless = true;
        config.frames = 0; // deterministic pacing; the test steps
        config.dt = 0.01;
        app.reset(new host::Application(config, center));
        ASSERT_TRUE(app->launch(controller));
    }

    void TearDown() override {
        // Everything that observes the host goes before it; the next launch makes a new
        // user system from the class registered then.
        UserSystemManager::destroyInstance();
        destroyDirector();
        app.reset();
        host::Screen::main().reset();
        host::ClassRegistry::shared().remove(host::UserSystem::kClassName);
    }

    // The recording implementation the shell forwards to, or null.
    host::UserSystemStub* userSystem() {
        return dynamic_cast<host::UserSystemStub*>(controller.userSystem());
    }

    const std::vector<host::ChannelSdk::Call>& sdkCalls() {
        return host::ChannelSdk::defaultInstance().calls();
    }

    UserSystemClass _userSystemClass;
    ScopedDataRoot dataRoot;
    host::NotificationCenter center;
    AppDelegate application;
    AppController controller;
    std::unique_ptr<host::Application> app;
};
