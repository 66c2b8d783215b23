/*
 * Exercises a control button through its public calls and through touches in a hosted scene.
 * Touches and fired masks end up as event names in a Recorder, which taken hands over and empties,
 * so that a check sees only what came after the previous one. Other tests step frames to follow
 * the zoom, switch states to see which title and background are shown, and compare sizes with the
 * layout rules. The last one sends fired events to Lua functions, which needs the script engine in
 * place before the button is made.
 */
#include <string>
#include <vector>

#include <lua.hpp>

#include "2d/Label.h"
#include "base/ScriptEngineHolder.h"
#include "engine/ui/WidgetTestSupport.h"
#include "extension/ControlButton.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptRefMaps.h"
#include "ui/Scale9Sprite.h"

using gx::extension::Control;
using gx::extension::ControlButton;
using gx::extension::Invocation;
using gx::ui::Scale9Sprite;

namespace {

// Compares the whole value, not its bits, so it names a single event only; a mask of several
// events comes out as "spare", just like the spare event.
const char* eventName(int event) {
    switch (event) {
    case Control::PRESSED:
        return "pressed";
    case Control::DRAGGED_INSIDE:
        return "dragged inside";
    case Control::DRAGGED_OUTSIDE:
        return "dragged outside";
    case Control::DRAGGED_IN:
        return "dragged in";
    case Control::DRAGGED_OUT:
        return "dragged out";
    case Control::RELEASED_INSIDE:
        return "released inside";
    case Control::RELEASED_OUTSIDE:
        return "released outside";
    case Control::CANCELLED:
        return "cancelled";
    default:
        return "spare";
    }
}

// The target of the buttons' actions.
class Recorder : public gx::Ref {
public:
    void record(gx::Ref* /*sender*/, int event) { events.push_back(eventName(event)); }
    // Does nothing; it only serves as a second handler that differs from record.
    void other(gx::Ref* /*sender*/, int /*event*/) {}
    std::vector<std::string> events;
};

// The cast turns a pointer to a Recorder member into the handler type of the engine's base class.
// Calling it is valid only on a target that really is a Recorder.
const Invocation::Handler kRecord = static_cast<Invocation::Handler>(&Recorder::record);
const Invocation::Handler kOther = static_cast<Invocation::Handler>(&Recorder::other);

::testing::AssertionResult sizeIs(const gx::Size& actual, float width, float height) {
    // Puts the measured size in the failure message, which a bare comparison would not show.
    if (actual.equals(gx::Size(width, height)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.width << " x " << actual.height;
}

// A node of a fixed size that shows no text.
gx::Node* block(float width, float height) {
    // Having no text of its own, such a node gives an exact title size that does not depend on
    // fonts.
    gx::Node* node = gx::Node::create();
    node->setContentSize(gx::Size(width, height));
    return node;
}

class ControlButtonTest : public uitest::HostedSceneTest {
protected:
    // A button with a 100 x 20 title, 116 x 24 with its background, centred at (480, 320)
    // in the scene, reporting every event to the recorder.
    ControlButton* button() {
        ControlButton* made = ControlButton::create(block(100, 20), Scale9Sprite::create());
        made->setPosition(gx::Vec2(480, 320));
        // 0x1FF sets the nine lowest bits, from 1 for pressed to 256 for the spare event.
        made->addHandler(&recorder, kRecord, 0x1FF);
        scene->addChild(made);
        return made;
    }
    void frames(int count) {
        // The time step is fixed at a 60th of a second, so the results do not depend on how fast
        // the test runs.
        for (int i = 0; i < count; ++i)
            director->mainLoop(1.0f / 60);
    }
    std::vector<std::string> taken() {
        std::vector<std::string> seen;
        // Swapping with an empty list leaves the recorder ready for the next check.
        seen.swap(recorder.events);
        return seen;
    }

    Recorder recorder;
};

} // namespace

TEST_F(ControlButtonTest, TouchesBecomeControlEvents) {
    struct Step {
        char phase; // b began, m moved, e ended, c cancelled
        float y;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> events;
    };
    // The button is 24 high around y 320, so it covers 308 to 332: 322 and 325 are inside, 500 to
    // 520 outside. Crossing the edge gives one "dragged out" or "dragged in", and further moves on
    // the same side give "dragged outside" or "dragged inside". In "began outside" the press
    // misses, so the end at 320 reports nothing although it lies on the button.
    const Case cases[] = {
        {"tap", {{'b', 320}, {'e', 320}}, {"pressed", "released inside"}},
        {"drag out",
         {{'b', 320}, {'m', 500}, {'m', 510}, {'m', 520}, {'e', 520}},
         {"pressed", "dragged out", "dragged outside", "dragged outside", "released outside"}},
        {"out and back",
         {{'b', 320}, {'m', 500}, {'m', 325}, {'m', 322}, {'e', 322}},
         {"pressed", "dragged out", "dragged in", "dragged inside", "released inside"}},
        {"cancel", {{'b', 320}, {'c', 320}}, {"pressed", "cancelled"}},
        {"began outside", {{'b', 500}, {'e', 320}}, {}},
    };
    ControlButton* made = button();
    frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Step& step : c.steps) {
            switch (step.phase) {
            case 'b':
                began(480, step.y);
                break;
            case 'm':
                moved(480, step.y);
                break;
            case 'e':
                ended(480, step.y);
                break;
            default:
                cancelled(480, step.y);
            }
        }
        EXPECT_EQ(taken(), c.events);
        // Whatever way the touch ended, the button must be back to normal, since the next case
        // uses the same one.
        EXPECT_FALSE(made->isPushed());
        EXPECT_FALSE(made->isHighlighted());
        EXPECT_EQ(made->currentState(), Control::STATE_NORMAL);
    }

    made->setEnabled(false);
    tap(480, 320);
    EXPECT_TRUE(taken().empty());
    // Enabled again before hiding, so that being invisible is the only reason left for the
    // silence.
    made->setEnabled(true);
    made->setVisible(false);
    tap(480, 320);
    EXPECT_TRUE(taken().empty());
}

TEST_F(ControlButtonTest, APressZoomsInFixedStepsAndTheReleaseZoomsBack) {
    ControlButton* made = button();
    frames(1);
    began(480, 320);
    EXPECT_TRUE(made->isPushed());
    EXPECT_EQ(made->currentState(), Control::STATE_HIGHLIGHTED);
    EXPECT_NE(made->getActionByTag(ControlButton::kZoomActionTag), nullptr);
    // The first step starts the action, each later one moves it by a frame.
    frames(2);
    // After two frames the action has moved by one, about 0.017 s, and is still on its way.
    EXPECT_GT(made->getScale(), 1.0f);
    EXPECT_LT(made->getScale(), 1.1f);
    frames(3);
    // Five frames in all mean four of movement, about 0.067 s, by which time the full 1.1 is
    // reached.
    EXPECT_FLOAT_EQ(made->getScale(), 1.1f);
    ended(480, 320);
    frames(5);
    EXPECT_FLOAT_EQ(made->getScale(), 1.0f);

    made->setZoomOnTouchDown(false);
    began(480, 320);
    frames(5);
    // With the zoom switched off, the press must not even start an action.
    EXPECT_EQ(made->getActionByTag(ControlButton::kZoomActionTag), nullptr);
    EXPECT_FLOAT_EQ(made->getScale(), 1.0f);
    ended(480, 320);
    // Selected blocks the zoom.
    made->setZoomOnTouchDown(true);
    made->setSelected(true);
    // Highlights directly instead of by touch; the order matters, as the button has to be selected
    // before the highlight comes.
    made->setHighlighted(true);
    frames(5);
    EXPECT_FLOAT_EQ(made->getScale(), 1.0f);
}

TEST_F(ControlButtonTest, EachStateShowsItsOwnTitleAndBackgroundOrElseTheNormalOnes) {
    gx::Label* normalTitle = gx::Label::createWithSystemFont("go", "Arial", 12);
    Scale9Sprite* normalBack = Scale9Sprite::create();
    ControlButton* made = ControlButton::create(normalTitle, normalBack);
    EXPECT_EQ(made->getTitleForState(Control::STATE_NORMAL), "go");
    EXPECT_EQ(made->getCurrentTitle(), "go");

    // Nothing set for the disabled state: the normal ones stay.
    made->setEnabled(false);
    EXPECT_EQ(made->currentState(), Control::STATE_DISABLED);
    EXPECT_EQ(made->getTitleLabel(), normalTitle);
    EXPECT_EQ(made->getBackgroundSprite(), normalBack);

    gx::Node* offTitle = block(30, 10);
    Scale9Sprite* offBack = Scale9Sprite::create();
    // The button is disabled at this point, so the new nodes replace the normal ones at once,
    // without a change of state.
    made->setTitleLabelForState(offTitle, Control::STATE_DISABLED);
    made->setBackgroundSpriteForState(offBack, Control::STATE_DISABLED);
    EXPECT_EQ(made->getTitleLabel(), offTitle);
    EXPECT_EQ(made->getBackgroundSprite(), offBack);
    EXPECT_TRUE(offTitle->isVisible());
    EXPECT_FALSE(normalTitle->isVisible());
    EXPECT_FALSE(normalBack->isVisible());
    made->setEnabled(true);
    EXPECT_EQ(made->getTitleLabel(), normalTitle);
    // The node of the state just left is hidden but kept, ready for the next time the button is
    // disabled.
    EXPECT_FALSE(offTitle->isVisible());
    // Giving a state the node it already has keeps the node alive, though the button
    // alone holds it.
    scene->addChild(made);
    // The button needs the scene as its owner before this, because clearing the pool drops the
    // references that create left behind. From here on a release of the old node before the new
    // one is retained would destroy offTitle and offBack.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    made->setTitleLabelForState(offTitle, Control::STATE_DISABLED);
    made->setBackgroundSpriteForState(offBack, Control::STATE_DISABLED);
    EXPECT_EQ(offTitle->getParent(), made);
    EXPECT_EQ(offBack->getParent(), made);
    EXPECT_EQ(made->getTitleLabelForState(Control::STATE_DISABLED), offTitle);

    // An empty highlighted title removes it: highlighting shows the normal title.
    made->setTitleForState("press", Control::STATE_HIGHLIGHTED);
    made->setTitleForState("", Control::STATE_HIGHLIGHTED);
    // The colour is stored for the state even though the state has no title node left.
    made->setTitleColorForState(gx::Color3B(255, 0, 0), Control::STATE_HIGHLIGHTED);
    made->setHighlighted(true);
    EXPECT_EQ(made->getCurrentTitle(), "go");
    EXPECT_EQ(normalTitle->getString(), "go");
    // Green tells the two apart: red (255, 0, 0) has 0 there, while the disabled state was given
    // no colour and answers 255.
    EXPECT_EQ(made->getCurrentTitleColor().g, 0);
    EXPECT_EQ(made->getTitleColorForState(Control::STATE_DISABLED).g, 255);
    made->setHighlighted(false);

    made->setTitleTTFForState("Courier", Control::STATE_HIGHLIGHTED);
    EXPECT_EQ(made->getTitleTTFForState(Control::STATE_HIGHLIGHTED), "Courier");
    // No size was given with the font; 12 is also the size the normal label was made with.
    EXPECT_FLOAT_EQ(made->getTitleTTFSizeForState(Control::STATE_HIGHLIGHTED), 12);
    // The disabled title is a plain node, not a label, so it has no font to report.
    EXPECT_EQ(made->getTitleTTFForState(Control::STATE_DISABLED), "");
    EXPECT_FLOAT_EQ(made->getTitleTTFSizeForState(Control::STATE_DISABLED), 0);
}

TEST_F(ControlButtonTest, TheBackgroundFollowsTheTitleOrThePreferredSize) {
    ControlButton* made = button();
    EXPECT_TRUE(made->doesAdjustBackgroundImage());
    // The background is the title plus a margin on both sides: 100 + 2 * 8 = 116 and 20 + 2 * 2 =
    // 24.
    EXPECT_TRUE(sizeIs(made->getBackgroundSprite()->getContentSize(), 116, 24));
    EXPECT_TRUE(sizeIs(made->getContentSize(), 116, 24));

    made->setPreferredSize(gx::Size(200, 50));
    // A preferred size turns the adjusting off, and from then on margins are not added.
    EXPECT_FALSE(made->doesAdjustBackgroundImage());
    EXPECT_TRUE(sizeIs(made->getBackgroundSprite()->getContentSize(), 200, 50));
    EXPECT_TRUE(sizeIs(made->getContentSize(), 200, 50));
    made->setPreferredSize(gx::Size(0, 50));
    // A zero width falls back to the bare title width, 100 and not 116, while the height of 50 is
    // taken as given.
    EXPECT_TRUE(sizeIs(made->getBackgroundSprite()->getContentSize(), 100, 50));
    EXPECT_TRUE(sizeIs(made->getContentSize(), 100, 50));
    // With both sides zero the title and margins decide again: 100 + 2 * 4 = 108 and 20 + 2 * 1 =
    // 22.
    made->setPreferredSize(gx::Size());
    made->setMargins(4, 1);
    EXPECT_TRUE(sizeIs(made->getContentSize(), 108, 22));
    EXPECT_EQ(made->getHorizontalOrigin(), 4);
    EXPECT_EQ(made->getVerticalMargin(), 1);
}

TEST_F(ControlButtonTest, ANullTitleNodeStartsEmptyAndTheEmptyRectangleStillCounts) {
    ControlButton* made = ControlButton::create(nullptr, Scale9Sprite::create());
    EXPECT_EQ(made->getTitleLabel(), nullptr);
    EXPECT_EQ(made->getTitleForState(Control::STATE_NORMAL), "");
    EXPECT_EQ(made->getCurrentTitle(), "");
    // With no title only the margins are left: 2 * 8 = 16 by 2 * 2 = 4.
    EXPECT_TRUE(sizeIs(made->getContentSize(), 16, 4));
    made->setPreferredSize(gx::Size(200, 50));
    EXPECT_TRUE(sizeIs(made->getContentSize(), 200, 50));
    // The 16 x 4 background lies at the middle of 200 x 50; with the origin it spans more.
    made->setPreferredSize(gx::Size());
    // The middle is (100, 25), so the background reaches from 92 to 108 across and from 23 to 27
    // up. A rectangle from the origin that includes it is 108 x 27.
    EXPECT_TRUE(sizeIs(made->getContentSize(), 108, 27));

    // A title node that shows no text starts with an empty title too.
    ControlButton* plain = ControlButton::create(block(10, 10), Scale9Sprite::create());
    EXPECT_EQ(plain->getCurrentTitle(), "");
}

TEST_F(ControlButtonTest, HandlersAreAddedAndRemovedPerBit) {
    ControlButton* made = ControlButton::create();
    ASSERT_NE(made, nullptr);
    Recorder other;
    // 33 is 1 + 32, pressed and released inside, so one call registers the recorder under two
    // events.
    made->addHandler(&recorder, kRecord, 33);
    made->addHandler(&other, kOther, 1);
    EXPECT_EQ(made->handlersFor(Control::PRESSED).size(), 2u);
    EXPECT_EQ(made->handlersFor(Control::RELEASED_INSIDE).size(), 1u);
    EXPECT_EQ(made->handlersFor(Control::DRAGGED_INSIDE).size(), 0u);
    // The stored entry carries its own bit, 32, and not the mask 33 it was added with.
    EXPECT_EQ(made->handlersFor(Control::RELEASED_INSIDE)[0]->getControlEvent(), 32);

    made->fireControlEvents(Control::PRESSED | Control::RELEASED_INSIDE | Control::SPARE_EVENT);
    // The recorder is called once per bit with that bit alone, lowest first. Nobody listens to the
    // spare event, so it leaves nothing.
    EXPECT_EQ(taken(), std::vector<std::string>({"pressed", "released inside"}));

    // By target alone, then everything of the bits.
    made->removeHandler(&other, nullptr, 1);
    EXPECT_EQ(made->handlersFor(Control::PRESSED).size(), 1u);
    EXPECT_EQ(made->handlersFor(Control::PRESSED)[0]->getTarget(), &recorder);
    made->removeHandler(nullptr, nullptr, 33);
    EXPECT_TRUE(made->handlersFor(Control::PRESSED).empty());
    EXPECT_TRUE(made->handlersFor(Control::RELEASED_INSIDE).empty());
    made->fireControlEvents(33);
    EXPECT_TRUE(taken().empty());
}

TEST_F(ControlButtonTest, FiredEventsReachTheScriptHandlersOncePerSetBit) {
    gx::LuaEngine* engine = gx::LuaEngine::getInstance();
    gx::ScriptEngineHolder::getInstance()->setScriptEngine(engine);
    lua_State* state = engine->getLuaStack()->getLuaState();
    engine->executeString("calls = {}\n"
                          "function pressed(sender, mask) calls[#calls + 1] = 'pressed ' .. mask end\n"
                          "function inside(sender, mask) calls[#calls + 1] = 'inside ' .. mask end\n"
                          "function spare(sender, mask) calls[#calls + 1] = 'spare ' .. mask end\n");
    // Turns a global Lua function into the handler id the registration needs. The function is
    // pushed, referenced at the top of the stack and popped, so the stack is as high afterwards as
    // before.
    auto handler = [state](const char* name) {
        lua_getglobal(state, name);
        const int id = gx::ScriptRefMaps::referenceFunction(state, -1);
        lua_pop(state, 1);
        return id;
    };
    {
        // Made under the script engine, so it is a script object.
        ControlButton* made = ControlButton::create();
        using HandlerType = gx::ScriptHandlerMgr::HandlerType;
        auto* handlers = gx::ScriptHandlerMgr::getInstance();
        handlers->registerScriptHandler(made, handler("pressed"), HandlerType::CONTROL_TOUCH_DOWN);
        handlers->registerScriptHandler(made, handler("inside"), HandlerType::CONTROL_TOUCH_DRAG_INSIDE);
        handlers->registerScriptHandler(made, handler("spare"), HandlerType::CONTROL_VALUE_CHANGED);
        // Bits 1 and 2 are set, so the script side is called twice, each time with the whole mask
        // 3. Both calls run the pressed and the inside function, which makes four entries. The
        // spare event has one bit and adds one entry, with 256.
        made->fireControlEvents(3);
        made->fireControlEvents(Control::SPARE_EVENT);
        engine->executeString("result = table.concat(calls, '|')");
        lua_getglobal(state, "result");
        // The string belongs to Lua and is only sure to stay valid while its value is on the
        // stack, so the pop comes after the comparison.
        EXPECT_STREQ(lua_tostring(state, -1), "pressed 3|inside 3|pressed 3|inside 3|spare 256");
        lua_pop(state, 1);
        // Nothing but the pool holds the button, so this destroys it while the script engine is
        // still set; the engine is removed only afterwards.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
    gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
}
