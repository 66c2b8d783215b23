#include <memory>

#include "engine/director/DirectorTestSupport.h"
#include "engine/event/IMETestSupport.h"
#include "event/EventListenerTouch.h"
#include "event/Touch.h"
#include "host/app/Application.h"
#include "host/app/NotificationCenter.h"
#include "host/device/Screen.h"
#include "host/text/TextInput.h"
#include "host/input/TouchInput.h"
#include "platform/EAGLView.h"
#include "platform/GLViewImpl.h"
#include "platform/TextInputBridge.h"

namespace {

using Code = gx::EventTouch::EventCode;
using Journal = std::vector<std::string>;

// Finger i (from 1) at surface pixel (100 i + 7, 200 + 50 i); where it lands in the
// 1136 x 640 design shown whole (SHOW_ALL) on the 2048 x 1536 surface, origin top left,
// and in GL coordinates through the 3D projection. Computed independently by a script.
struct Finger {
    float px, py;
    float designX, designY;
    float glX, glY;
};
const Finger kFingers[] = {
    {107, 250, 59.3516f, 32.6719f, 59.352f, 607.328f},
    {207, 300, 114.8203f, 60.4062f, 114.820f, 579.594f},
    {307, 350, 170.2891f, 88.1406f, 170.289f, 551.859f},
    {407, 400, 225.7578f, 115.8750f, 225.758f, 524.125f},
    {507, 450, 281.2266f, 143.6094f, 281.227f, 496.391f},
    {607, 500, 336.6953f, 171.3437f, 336.695f, 468.656f},
    {707, 550, 392.1641f, 199.0781f, 392.164f, 440.922f},
    {807, 600, 447.6328f, 226.8125f, 447.633f, 413.188f},
    {907, 650, 503.1016f, 254.5469f, 503.102f, 385.453f},
    {1007, 700, 558.5703f, 282.2812f, 558.570f, 357.719f},
    {1107, 750, 614.0391f, 310.0156f, 614.039f, 329.984f},
    {1207, 800, 669.5078f, 337.7500f, 669.508f, 302.250f},
    {1307, 850, 724.9766f, 365.4844f, 724.977f, 274.516f},
    {1407, 900, 780.4453f, 393.2187f, 780.445f, 246.781f},
    {1507, 950, 835.9141f, 420.9531f, 835.914f, 219.047f},
    {1607, 1000, 891.3828f, 448.6875f, 891.383f, 191.313f},
};

// The platform id of finger i.
intptr_t fingerId(int i) {
    return 1000 + i;
}

std::vector<host::TouchPoint> fingers(int first, int last, int at = 0) {
    std::vector<host::TouchPoint> points;
    for (int i = first; i <= last; ++i) {
        const Finger& f = kFingers[(at ? at : i) - 1];
        points.push_back(host::TouchPoint{fingerId(i), f.px, f.py, 0.0f, 0.0f});
    }
    return points;
}

struct Seen {
    Code code;
    std::vector<int> slots;
};

// What the one-by-one listener got for one touch.
struct OneTouch {
    std::string phase;
    int slot;
    gx::Vec2 inView;
    gx::Vec2 inGL;
};

// A native text field of the host: the keyboard's first responder without the engine.
class NativeField : public host::TextResponder {
public:
    void insertText(const char* utf8, std::size_t length) override { text.append(utf8, length); }
    void deleteBackward() override {}
    std::string text;
};

// The engine over a headless host application: a 1024 x 768 point view at content scale 2
// (2048 x 1536 pixels) that is the application's surface, showing a 1136 x 640 design.
class HostedView : public ::testing::Test {
protected:
    void SetUp() override {
        host::Screen::main().setScale(2.0);
        host::ApplicationConfig config;
        config.headless = true;
        config.frames = 0;
        app = std::make_unique<host::Application>(config, center);
        director = gx::Director::getInstance();
        eagl =
            gx::EAGLView::viewWithFrame(gx::Rect(0, 0, 1024, 768), gx::EAGLView::kColorFormatRGBA8, 0x88F0);
        ASSERT_NE(eagl, nullptr);
        ASSERT_EQ(app->surface(), eagl->getSurface()) << "the first view is the application's surface";
        view = gx::GLViewImpl::createWithEAGLView(eagl);
        director->setOpenGLView(view);
        view->setDesignResolutionSize(1136, 640, gx::ResolutionPolicy::SHOW_ALL);
    }
    void TearDown() override {
        EXPECT_TRUE(view->getAllTouches().empty()) << "a test ends every touch it began";
        // Everything that observes the host goes before it.
        destroyDirector();
        app.reset();
        host::Screen::main().reset();
    }

    void listen() {
        auto* oneByOne = gx::EventListenerTouchOneByOne::create();
        auto note = [this](const char* phase) {
            return [this, phase](gx::Touch* touch, gx::Event*) {
                single.push_back({phase, touch->getID(), touch->getLocationInView(), touch->getLocation()});
            };
        };
        oneByOne->onTouchBegan = [this](gx::Touch* touch, gx::Event*) {
            single.push_back({"began", touch->getID(), touch->getLocationInView(), touch->getLocation()});
            return true;
        };
        oneByOne->onTouchMoved = note("moved");
        oneByOne->onTouchEnded = note("ended");
        oneByOne->onTouchCancelled = note("cancelled");
        director->getEventDispatcher()->addEventListenerWithFixedPriority(oneByOne, 1);

        auto* allAtOnce = gx::EventListenerTouchAllAtOnce::create();
        auto record = [this](const std::vector<gx::Touch*>& touches, gx::Event* event) {
            Seen seen{static_cast<gx::EventTouch*>(event)->getEventCode(), {}};
            for (gx::Touch* touch : touches)
                seen.slots.push_back(touch->getID());
            all.push_back(seen);
        };
        allAtOnce->onTouchesBegan = record;
        allAtOnce->onTouchesMoved = record;
        allAtOnce->onTouchesEnded = record;
        allAtOnce->onTouchesCancelled = record;
        director->getEventDispatcher()->addEventListenerWithFixedPriority(allAtOnce, 2);
    }
    void inject(host::TouchPhase phase, const std::vector<host::TouchPoint>& points) {
        app->touchInput().inject(phase, points);
    }

    ScopedDataRoot dataRoot;
    host::NotificationCenter center;
    std::unique_ptr<host::Application> app;
    gx::Director* director = nullptr;
    gx::EAGLView* eagl = nullptr;
    gx::GLViewImpl* view = nullptr;
    std::vector<Seen> all;
    std::vector<OneTouch> single;
};

std::vector<int> range(int first, int last) {
    std::vector<int> values;
    for (int v = first; v <= last; ++v)
        values.push_back(v);
    return values;
}

} // namespace

TEST_F(HostedView, InjectedTouchesReachBothListenerKindsInDesignUnits) {
    listen();
    // Twelve fingers in one callback: the view hands on the first ten.
    inject(host::TouchPhase::Began, fingers(1, 12));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].code, Code::BEGAN);
    EXPECT_EQ(all[0].slots, range(0, 9));
    ASSERT_EQ(single.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const Finger& f = kFingers[i];
        EXPECT_EQ(single[i].phase, "began");
        EXPECT_EQ(single[i].slot, i);
        EXPECT_NEAR(single[i].inView.x, f.designX, 1e-3);
        EXPECT_NEAR(single[i].inView.y, f.designY, 1e-3);
        EXPECT_NEAR(single[i].inGL.x, f.glX, 1e-2);
        EXPECT_NEAR(single[i].inGL.y, f.glY, 1e-2);
    }

    // Fingers 11 to 16 in a later callback: slots 10 to 14, and the sixteenth finger is not tracked.
    all.clear();
    single.clear();
    inject(host::TouchPhase::Began, fingers(11, 16));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].slots, range(10, 14));
    EXPECT_EQ(view->getAllTouches().size(), 15u);
    ASSERT_EQ(single.size(), 5u);
    EXPECT_NEAR(single[4].inView.x, kFingers[14].designX, 1e-3);
    EXPECT_NEAR(single[4].inGL.y, kFingers[14].glY, 1e-2);

    all.clear();
    single.clear();
    inject(host::TouchPhase::Moved, fingers(16, 16));
    EXPECT_TRUE(all.empty()) << "the sixteenth finger was never tracked";
    inject(host::TouchPhase::Moved, {fingers(16, 16)[0], fingers(1, 1, 2)[0]});
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].slots, (std::vector<int>{0}));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_NEAR(single[0].inView.x, kFingers[1].designX, 1e-3) << "finger 1 moved to where finger 2 began";

    // A freed slot is taken again first.
    all.clear();
    inject(host::TouchPhase::Ended, fingers(3, 3));
    inject(host::TouchPhase::Began, fingers(17, 17, 3));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].code, Code::ENDED);
    EXPECT_EQ(all[0].slots, (std::vector<int>{2}));
    EXPECT_EQ(all[1].slots, (std::vector<int>{2}));

    // Cancelling everything takes two callbacks of at most ten.
    all.clear();
    std::vector<host::TouchPoint> alive = fingers(1, 2);
    for (const host::TouchPoint& p : fingers(4, 15))
        alive.push_back(p);
    alive.push_back(fingers(17, 17, 3)[0]);
    inject(host::TouchPhase::Cancelled, alive);
    EXPECT_EQ(view->getAllTouches().size(), 5u);
    inject(host::TouchPhase::Cancelled, std::vector<host::TouchPoint>(alive.begin() + 10, alive.end()));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].code, Code::CANCELLED);
    EXPECT_EQ(all[0].slots.size(), 10u);
    EXPECT_EQ(all[1].slots.size(), 5u);
}

TEST_F(HostedView, AttachedDelegateGetsTypedAndInjectedTextThroughTheGLView) {
    Journal journal;
    RecordingDelegate field("field", journal);
    RecordingDelegate other("other", journal);
    ASSERT_TRUE(field.attachWithIME());
    view->setIMEKeyboardState(true);
    EXPECT_TRUE(eagl->isKeyboardShown());

    host::TextInput& keyboard = app->textInput();
    keyboard.typeCharacter('h');
    keyboard.typeCharacter(0x00E9); // é
    keyboard.insertText("llo");
    keyboard.deleteBackward();
    keyboard.setMarkedText("ni");
    keyboard.unmarkText();
    keyboard.setMarkedText("xx");
    keyboard.insertText("!"); // drops the composition
    EXPECT_EQ(field.text, "h\xC3\xA9llni!");
    EXPECT_TRUE(other.text.empty());

    // Refusals leave the attachment where it was.
    journal.clear();
    other.canAttach = false;
    EXPECT_FALSE(other.attachWithIME());
    other.canAttach = true;
    field.canDetach = false;
    EXPECT_FALSE(other.attachWithIME());
    keyboard.insertText("?");
    EXPECT_EQ(field.text, "h\xC3\xA9llni!?");
    EXPECT_TRUE(journal.size() == 1 && journal[0] == "field:insert ?") << "no attach or detach calls";

    // From A to B: A hears of its detach before B of its attach.
    field.canDetach = true;
    journal.clear();
    EXPECT_TRUE(other.attachWithIME());
    EXPECT_TRUE(other.attachWithIME()) << "already attached: no second call";
    EXPECT_EQ(journal, (Journal{"field:didDetach", "other:didAttach"}));
    keyboard.insertText("b");
    EXPECT_EQ(other.text, "b");

    view->setIMEKeyboardState(false);
    EXPECT_FALSE(eagl->isKeyboardShown());
    keyboard.insertText("late");
    EXPECT_EQ(other.text, "b") << "no first responder: the text goes nowhere";
    EXPECT_TRUE(other.detachWithIME());
}

TEST_F(HostedView, KeyboardRectanglesReachEveryDelegateInDesignUnits) {
    struct Case {
        float designW, designH;
        gx::ResolutionPolicy policy;
        float height; // of the keyboard, design units
        float below;  // how far the viewport reaches below the surface, design units
    };
    // The simulated keyboard: 307 of the 768 points at the bottom of the view. Computed
    // independently; the second design's viewport starts 85.33 pixels (40 design units)
    // below the surface, which the keyboard covers too: every rectangle grows by that and
    // the one a report begins with moves down by it.
    const Case cases[] = {
        {1136, 640, gx::ResolutionPolicy::SHOW_ALL, 340.5781f, 0},
        {960, 800, gx::ResolutionPolicy::NO_BORDER, 287.8125f, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.designW);
        view->setDesignResolutionSize(c.designW, c.designH, c.policy);
        Journal journal;
        RecordingDelegate field("field", journal);
        RecordingDelegate other("other", journal);
        ASSERT_TRUE(field.attachWithIME());
        journal.clear();
        view->setIMEKeyboardState(true);
        view->setIMEKeyboardState(false);
        EXPECT_EQ(journal, (Journal{"other:willShow", "field:willShow", "other:didShow", "field:didShow",
                                    "other:willHide", "field:willHide", "other:didHide", "field:didHide"}));
        ASSERT_EQ(other.reports.size(), 4u);
        ASSERT_EQ(field.reports.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            const bool showing = i < 2;
            const gx::IMEKeyboardNotificationInfo& info = other.reports[i];
            // Bottom-left origin: the hidden keyboard lies just below the view.
            const float hiddenY = -c.height;
            EXPECT_NEAR(info.begin.origin.y, (showing ? hiddenY : 0) - c.below, 1e-3);
            EXPECT_NEAR(info.end.origin.y, showing ? 0 : hiddenY, 1e-3);
            for (const gx::Rect* r : {&info.begin, &info.end}) {
                EXPECT_NEAR(r->origin.x, 0, 1e-3);
                EXPECT_NEAR(r->size.width, c.designW, 1e-2);
                EXPECT_NEAR(r->size.height, c.height + c.below, 1e-3);
            }
            EXPECT_FLOAT_EQ(info.duration, 0.25f);
            EXPECT_EQ(field.reports[i].end.origin.y, info.end.origin.y);
        }
        EXPECT_TRUE(field.detachWithIME());
    }
}

TEST_F(HostedView, ATouchWhileANativeFieldHasTheKeyboardTakesItAway) {
    listen();
    NativeField native;
    host::TextInput& keyboard = app->textInput();
    ASSERT_TRUE(keyboard.becomeFirstResponder(&native));
    EXPECT_TRUE(eagl->isKeyboardShown());

    inject(host::TouchPhase::Began, fingers(1, 1));
    EXPECT_EQ(keyboard.firstResponder(), nullptr) << "the native field gave the keyboard up";
    EXPECT_FALSE(eagl->isKeyboardShown());
    ASSERT_EQ(all.size(), 1u) << "the touch is reported as usual";
    inject(host::TouchPhase::Ended, fingers(1, 1));

    // The engine's own text field keeps it.
    Journal journal;
    RecordingDelegate field("field", journal);
    ASSERT_TRUE(field.attachWithIME());
    view->setIMEKeyboardState(true);
    inject(host::TouchPhase::Began, fingers(1, 1));
    EXPECT_EQ(keyboard.firstResponder(), eagl->getTextInputBridge());
    inject(host::TouchPhase::Ended, fingers(1, 1));
    view->setIMEKeyboardState(false);
}
