/*
 * Checks how a GL view turns raw touch reports, identified by platform ids, into touch events with
 * small slot numbers. The fixture feeds reports to the view's handlers, and a listener on the
 * director's dispatcher records the code and slots of each event that comes out. Every test has to
 * end or cancel the touches it began, since teardown checks that the view tracks none.
 */
#include "engine/director/DirectorTestSupport.h"
#include "event/EventListenerTouch.h"
#include "event/Touch.h"

namespace {

// A GL view without a surface, whose design-unit conversion the test sets.
class TouchView : public gx::GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void setIMEKeyboardState(bool) override {}
    void swapBuffers() override {}
    // Writes the base's fields directly, skipping the design resolution. Only the viewport's
    // origin and the scale are given; its size stays zero.
    void setConversion(float originX, float originY, float scale) {
        _viewPortRect = gx::Rect(originX, originY, 0, 0);
        _scaleX = scale;
        _scaleY = scale;
    }
};

struct Seen {
    gx::EventTouch::EventCode code;
    std::vector<int> slots;
};

class GLViewTouch : public DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        view = new TouchView();
        director->setOpenGLView(view);
        view->release();
        auto* listener = gx::EventListenerTouchAllAtOnce::create();
        // One recorder serves all four phases, so the event's code is what tells them apart.
        auto record = [this](const std::vector<gx::Touch*>& touches, gx::Event* event) {
            Seen seen{static_cast<gx::EventTouch*>(event)->getEventCode(), {}};
            // getID() is the slot the view assigned, not the platform id from the report.
            for (gx::Touch* touch : touches)
                seen.slots.push_back(touch->getID());
            this->seen.push_back(seen);
            // Bare pointers to the touches of the latest event; a test that looks at one after its
            // end must retain it first.
            last = touches;
        };
        listener->onTouchesBegan = record;
        listener->onTouchesMoved = record;
        listener->onTouchesEnded = record;
        listener->onTouchesCancelled = record;
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override {
        // Checked before the base teardown, while the director still keeps the view alive.
        EXPECT_TRUE(view->getAllTouches().empty()) << "a test ends every touch it began";
        DirectorFixture::TearDown();
    }

    // The parameter's type picks the four-argument overload of each handler, which matters for
    // moves, where another one carries force. The ids are taken by value because handlers want a
    // mutable array, and every touch in a report gets the same position.
    void report(void (gx::GLView::*handler)(int, intptr_t[], float[], float[]), std::vector<intptr_t> ids,
                float x = 0, float y = 0) {
        std::vector<float> xs(ids.size(), x);
        std::vector<float> ys(ids.size(), y);
        (view->*handler)(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    void begin(std::vector<intptr_t> ids, float x = 0, float y = 0) {
        report(&gx::GLView::handleTouchesBegin, ids, x, y);
    }
    void move(std::vector<intptr_t> ids) { report(&gx::GLView::handleTouchesMove, ids); }
    void end(std::vector<intptr_t> ids) { report(&gx::GLView::handleTouchesEnd, ids); }

    TouchView* view = nullptr;
    std::vector<Seen> seen;
    std::vector<gx::Touch*> last;
};

using Code = gx::EventTouch::EventCode;

} // namespace

TEST_F(GLViewTouch, NewTouchesTakeTheLowestFreeSlot) {
    begin({100, 101});
    begin({102});
    // Ids 100, 101 and 102 hold slots 0, 1 and 2. Ending 100 frees slot 0, so 103 gets that one
    // and not 3.
    end({100});
    begin({103});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].slots, (std::vector<int>{0, 1}));
    EXPECT_EQ(seen[1].slots, (std::vector<int>{2}));
    EXPECT_EQ(seen[2].code, Code::ENDED);
    EXPECT_EQ(seen[3].slots, (std::vector<int>{0})) << "a freed slot is reused first";
    end({101, 102, 103});
}

TEST_F(GLViewTouch, ReportsOfUntrackedOrAlreadyTrackedIdsAreSkipped) {
    begin({7});
    // Drops the began event, so anything recorded from here on comes from the reports that should
    // be skipped.
    seen.clear();
    move({999});
    begin({7});
    end({999});
    EXPECT_TRUE(seen.empty());

    // A mixed report is filtered, not rejected: the unknown 999 drops out and 7 still moves.
    move({999, 7});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, Code::MOVED);
    EXPECT_EQ(seen[0].slots, (std::vector<int>{0}));

    // Cancelling frees the slot just as ending does, which the check in teardown relies on.
    report(&gx::GLView::handleTouchesCancel, {7});
    EXPECT_EQ(seen.back().code, Code::CANCELLED);
}

TEST_F(GLViewTouch, AtMostFifteenTouchesAreTrackedAtOnce) {
    std::vector<intptr_t> ids;
    for (intptr_t id = 1; id <= 16; ++id)
        ids.push_back(id);
    begin(ids);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].slots.size(), 15u);
    EXPECT_EQ(view->getAllTouches().size(), 15u);
    seen.clear();
    move({16});
    EXPECT_TRUE(seen.empty()) << "the sixteenth touch was never tracked";
    // Includes the untracked sixteenth id, which is simply skipped.
    end(ids);
}

TEST_F(GLViewTouch, PositionsBecomeDesignUnitsAndEndedTouchesAreReleased) {
    view->setConversion(10, 20, 2);
    // The viewport's origin comes off before the division by the scale: (50 - 10) / 2 = 20 and (60
    // - 20) / 2 = 20.
    begin({5}, 50, 60);
    gx::Touch* touch = last.at(0);
    EXPECT_EQ(touch->getLocationInView().x, 20.0f);
    EXPECT_EQ(touch->getLocationInView().y, 20.0f);

    // Without this reference the touch could be gone once its end is handled, and the count below
    // could not be read.
    touch->retain();
    end({5});
    EXPECT_EQ(touch->getReferenceCount(), 1u) << "the table's reference went with the end";
    touch->release();
}
