/*
 * Gives widget tests a running scene in a headless host application and turns injected fingers
 * into readable records. A touch goes from the fixture into the host's input, reaches the widget
 * under it, and that widget's listeners append "name phase" strings to a list which take() hands
 * over and empties. SetUp builds host, view and scene in that order and runs one frame; TearDown
 * takes them apart again. ProbeWidget records the looks, size changes and intercepted touches that
 * a plain widget keeps to itself.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "engine/director/DirectorTestSupport.h"
#include "event/EventDispatcher.h"
#include "host/app/Application.h"
#include "host/app/NotificationCenter.h"
#include "host/device/Screen.h"
#include "host/input/TouchInput.h"
#include "platform/EAGLView.h"
#include "platform/GLViewImpl.h"
#include "ui/Widget.h"

namespace uitest {

using gx::ui::Widget;
using Phases = std::vector<std::string>;

// Each axis is compared on its own, and a difference equal to the tolerance already fails. So does
// a NaN, since every comparison with it is false.
inline ::testing::AssertionResult near(gx::Vec2 actual, gx::Vec2 expected, float tolerance = 1e-4f) {
    if (std::abs(actual.x - expected.x) < tolerance && std::abs(actual.y - expected.y) < tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ")";
}

inline const char* phaseName(Widget::TouchEventType type) {
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        return "began";
    case Widget::TouchEventType::MOVED:
        return "moved";
    case Widget::TouchEventType::ENDED:
        return "ended";
    default:
        return "cancelled";
    }
}

// A widget that shows which look it was given last, what its ancestors' touches were,
// and the camera through which its touch began.
class ProbeWidget : public Widget {
public:
    // The caller does not own the result. It has to be added to a parent or retained to outlive
    // the next clearing of the pool.
    static ProbeWidget* create() { return gx::createAutoreleased<ProbeWidget>(); }

    void interceptTouchEvent(TouchEventType event, Widget* sender, gx::Touch* touch) override {
        intercepted.push_back(std::string(phaseName(event)) + " " + sender->getName());
        // Recording comes on top of the normal handling, so the base is still called; without it
        // the probe would act differently from the widget it stands for.
        Widget::interceptTouchEvent(event, sender, touch);
    }
    const gx::Camera* hitCamera() const { return _hitCamera.peek(); }
    bool affectedByClipping() const { return _affectedByClipping; }
    // Lets a test raise a widget event with a code of its choice, without any touch.
    void sendWidgetEvent(int code) { dispatchWidgetEvent(code); }
    using Widget::applyRendererSize;

    // Stays "none" until one of the three show functions below has run.
    std::string look = "none";
    int sizeChanges = 0;
    Phases intercepted;

protected:
    void showNormalState() override { look = "normal"; }
    void showPressedState() override { look = "pressed"; }
    void showDisabledState() override { look = "disabled"; }
    void handleSizeChanged() override {
        ++sizeChanges;
        Widget::handleSizeChanged();
    }
    // Makes the clone of a probe a probe again, so that tests can cast it back and read its
    // records.
    Widget* createCloneInstance() override { return create(); }
};

// A running scene over a headless host application whose view takes injected touches:
// a 480 x 320 point view at scale 2 showing the 960 x 640 design one to one, so a finger
// at surface pixel (x, 640 - y) touches the scene at (x, y).
class HostedSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 480 * 2 = 960 and 320 * 2 = 640, which is the design size set below, so fitting the
        // design to the view scales it by 1.
        host::Screen::main().setScale(2.0);
        host::ApplicationConfig config;
        config.headless = true;
        config.frames = 0;
        app = std::make_unique<host::Application>(config, center);
        director = gx::Director::getInstance();
        auto* eagl =
            gx::EAGLView::viewWithFrame(gx::Rect(0, 0, 480, 320), gx::EAGLView::kColorFormatRGBA8, 0x88F0);
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_NE(eagl, nullptr);
        view = gx::GLViewImpl::createWithEAGLView(eagl);
        director->setOpenGLView(view);
        view->setDesignResolutionSize(960, 640, gx::ResolutionPolicy::SHOW_ALL);
        director->getEventDispatcher()->setEnabled(true);
        scene = gx::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(1.0f / 60);
    }
    void TearDown() override {
        // The pool is emptied while director and application still exist, so that the objects it
        // releases can still reach them. The screen comes last, to undo the scale for the next
        // test.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        destroyDirector();
        app.reset();
        host::Screen::main().reset();
    }

    // A touch-enabled probe of the size, centred at (x, y), whose phases go to `phases`.
    ProbeWidget* probe(gx::Node* parent, float width, float height, float x, float y,
                       const std::string& name) {
        ProbeWidget* widget = ProbeWidget::create();
        widget->setName(name);
        widget->setContentSize(gx::Size(width, height));
        widget->setPosition(gx::Vec2(x, y));
        widget->setTouchEnabled(true);
        // Touches and clicks go into one list, so their order can be checked together. The
        // listeners hold a pointer to the fixture and must not fire after it is gone.
        widget->addTouchEventListener([this](gx::Ref* sender, Widget::TouchEventType type) {
            phases.push_back(static_cast<Widget*>(sender)->getName() + " " + phaseName(type));
        });
        widget->addClickEventListener([this](gx::Ref* sender) {
            phases.push_back(static_cast<Widget*>(sender)->getName() + " click");
        });
        parent->addChild(widget);
        return widget;
    }

    void touch(host::TouchPhase phase, float x, float y) {
        // Surface y runs down and scene y runs up, so scene y 100 is sent as 540. The touch id is
        // the same in every call, which ties the phases to a single finger.
        app->touchInput().inject(phase, {host::TouchPoint{7, x, 640.0f - y, 0.0f, 0.0f}});
    }
    void began(float x, float y) { touch(host::TouchPhase::Began, x, y); }
    void moved(float x, float y) { touch(host::TouchPhase::Moved, x, y); }
    void ended(float x, float y) { touch(host::TouchPhase::Ended, x, y); }
    void cancelled(float x, float y) { touch(host::TouchPhase::Cancelled, x, y); }
    // Runs no frame: a probe's phases can be read straight afterwards, while text field events
    // need a frame first.
    void tap(float x, float y) {
        began(x, y);
        ended(x, y);
    }
    // The phases seen since the last look.
    Phases take() {
        Phases seen;
        // The swap leaves the member empty, so a second call straight after returns nothing.
        seen.swap(phases);
        return seen;
    }

    ScopedDataRoot dataRoot;
    // Declared before the application built on it: members are destroyed in reverse order, so it
    // outlives the application.
    host::NotificationCenter center;
    std::unique_ptr<host::Application> app;
    gx::Director* director = nullptr;
    gx::GLViewImpl* view = nullptr;
    gx::Scene* scene = nullptr;
    Phases phases;
};

} // namespace uitest
