#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "3d/Camera.h"
#include "base/AutoreleasePool.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "scheduler/Scheduler.h"

// A running scene whose nodes use one dispatcher and one scheduler, standing in for
// the Director that owns them.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher = new gx::EventDispatcher();
        dispatcher->setEnabled(true);
        scheduler = new gx::Scheduler();
        dispatcher->setRunningSceneProvider([this] { return runningScene; });
        scene = gx::Scene::create();
        scene->retain();
        adopt(scene);
        adopt(scene->getDefaultCamera());
        runningScene = scene;
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
    }

    void TearDown() override {
        runningScene = nullptr;
        scene->onExit();
        scene->release();
        dispatcher->release();
        scheduler->release();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }

    void adopt(gx::Node* node) {
        node->setEventDispatcher(dispatcher);
        node->setScheduler(scheduler);
    }

    // A node under parent (not added when parent is null).
    gx::Node* addNode(gx::Node* parent, int localZOrder = 0, float globalZOrder = 0.0f) {
        gx::Node* node = gx::Node::create();
        adopt(node);
        node->setGlobalZOrder(globalZOrder);
        if (parent)
            parent->addChild(node, localZOrder);
        return node;
    }

    // A listener for custom event name that appends tag to log.
    gx::EventListenerCustom* logger(const std::string& tag, std::vector<std::string>* log,
                                    const std::string& name = "e") {
        return gx::EventListenerCustom::create(name, [tag, log](gx::EventCustom*) { log->push_back(tag); });
    }

    gx::EventDispatcher* dispatcher = nullptr;
    gx::Scheduler* scheduler = nullptr;
    gx::Scene* scene = nullptr;
    gx::Scene* runningScene = nullptr;
};
