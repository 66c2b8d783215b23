/*
 * Drives a page view with injected touches and with calls from code, then checks where the pages
 * rest, which index is current and how many turning events came. The fixture builds the view, puts
 * it in the scene and counts its events in `turnings`, while frames moves time on in steps of 1/60
 * s. A typical test injects touches, reads positions while the finger is down, releases, and runs
 * enough frames for the 0.2 s scroll to end.
 */
#include <string>
#include <vector>

#include "base/ObjectFactory.h"
#include "base/RefPtr.h"
#include "engine/ui/WidgetTestSupport.h"
#include "ui/PageView.h"

using gx::Size;
using gx::Vec2;
using gx::ui::Layout;
using gx::ui::PageView;
using PageDirection = gx::ui::PageView::PageDirection;

namespace {

// A 300 x 300 page view centred at (480, 320) of the scene with three pages.
class PageViewTest : public uitest::HostedSceneTest {
protected:
    // Overwrites `view` without removing the former one or resetting `turnings`, so a test that
    // calls this in a loop does both itself. The closing frame gives the pages their layout before
    // a test touches them.
    PageView* makeView(PageDirection direction = PageDirection::HORIZONTAL, int pages = 3) {
        view = PageView::create();
        view->setDirection(direction);
        view->setContentSize(Size(300, 300));
        // With a size of 300 the centre lies at 330 + 150 = 480 and 170 + 150 = 320, where the
        // drags begin.
        view->setPosition(Vec2(330, 170));
        for (int i = 0; i < pages; ++i) {
            Layout* page = Layout::create();
            page->setName("page " + std::to_string(i));
            view->addPage(page);
        }
        view->addEventListener([this](gx::Ref*, PageView::EventType) { ++turnings; });
        scene->addChild(view);
        frames(1);
        return view;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            director->mainLoop(1.0f / 60);
    }
    // A finger from the view's centre moved by the offset in ten steps.
    void drag(float dx, float dy, int finger = 7) {
        fingerAt(finger, host::TouchPhase::Began, 480, 320);
        for (int i = 1; i <= 10; ++i)
            fingerAt(finger, host::TouchPhase::Moved, 480 + dx * i / 10, 320 + dy * i / 10);
        fingerAt(finger, host::TouchPhase::Ended, 480 + dx, 320 + dy);
    }
    void fingerAt(int finger, host::TouchPhase phase, float x, float y) {
        // Tests give y upwards from the bottom of a 640 high scene; the injected point counts it
        // from the top, so 300 becomes 340.
        app->touchInput().inject(phase, {host::TouchPoint{finger, x, 640.0f - y, 0.0f, 0.0f}});
    }
    Vec2 pagePosition(ssize_t index) const { return view->getPage(index)->getPosition(); }

    PageView* view = nullptr;
    int turnings = 0;
};

} // namespace

TEST_F(PageViewTest, ReleaseTurnsOrReturnsInAFifthOfASecondWithOneTurning) {
    struct Row {
        const char* name;
        PageDirection direction;
        float threshold; // 0: half the view
        Vec2 drag;
        ssize_t expectedPage;
        Vec2 whileHeld; // page 0 before the release
        bool travels;   // a page at rest already turns at the first step
    };
    // Reaching the threshold is enough. With none set it is 300 / 2 = 150, so -150 turns and -149
    // returns; with 50 set, a drag of -50 turns. The next page comes with a negative x in a
    // horizontal view but a positive y in a vertical one.
    const Row rows[] = {
        {"half the view turns", PageDirection::HORIZONTAL, 0, Vec2(-150, 0), 1, Vec2(-150, 0), true},
        {"a point less returns", PageDirection::HORIZONTAL, 0, Vec2(-149, 0), 0, Vec2(-149, 0), true},
        {"the first page cannot be pulled right", PageDirection::HORIZONTAL, 0, Vec2(100, 0), 0, Vec2(0, 0),
         false},
        {"a custom threshold", PageDirection::HORIZONTAL, 50, Vec2(-50, 0), 1, Vec2(-50, 0), true},
        {"upwards in a vertical view", PageDirection::VERTICAL, 0, Vec2(0, 150), 1, Vec2(0, 150), true},
    };
    for (const Row& row : rows) {
        makeView(row.direction);
        if (row.threshold > 0)
            view->setCustomScrollThreshold(row.threshold);
        // The count runs on across rows, so each row starts it afresh.
        turnings = 0;
        fingerAt(7, host::TouchPhase::Began, 480, 320);
        // Multiplying before dividing makes the tenth step land exactly on the offset, which
        // matters when one point decides between turning and returning.
        for (int i = 1; i <= 10; ++i)
            fingerAt(7, host::TouchPhase::Moved, 480 + row.drag.x * i / 10, 320 + row.drag.y * i / 10);
        EXPECT_TRUE(uitest::near(pagePosition(0), row.whileHeld, 1e-3f)) << row.name;
        fingerAt(7, host::TouchPhase::Ended, 480 + row.drag.x, 320 + row.drag.y);
        // The index is settled by the release itself; no frame has run yet and the page still has
        // to travel.
        EXPECT_EQ(view->getCurPageIndex(), row.expectedPage) << row.name;
        // 0.2 s is twelve frames of 1/60 s; rounding may leave a last tiny step.
        frames(11);
        // Eleven frames are about 0.183 s, so a travelling page has not arrived. The page that
        // could not be pulled is already at rest and has sent its event.
        EXPECT_EQ(turnings, row.travels ? 0 : 1) << row.name;
        frames(2);
        EXPECT_EQ(turnings, 1) << row.name;
        EXPECT_TRUE(uitest::near(pagePosition(row.expectedPage), Vec2(0, 0), 1e-3f)) << row.name;
        // Ten further frames show that the event isn't repeated once the page rests.
        frames(10);
        EXPECT_EQ(turnings, 1) << row.name;
        view->removeFromParent();
    }
}

TEST_F(PageViewTest, ThresholdDefaultsToHalfTheViewAtTheFirstRelease) {
    makeView();
    EXPECT_EQ(view->getCustomScrollThreshold(), 0);
    EXPECT_FALSE(view->isUsingCustomScrollThreshold());
    drag(-10, 0);
    // Until a release the threshold reads 0. Even this drag of 10, far too short to turn, fills in
    // 300 / 2 = 150, and the custom flag stays off because nobody set the value.
    EXPECT_EQ(view->getCustomScrollThreshold(), 150);
    EXPECT_FALSE(view->isUsingCustomScrollThreshold());
}

TEST_F(PageViewTest, PagesSitAtWholeMultiplesAndScrollsEndInTurning) {
    makeView();
    view->scrollToPage(2);
    // Fourteen frames are about 0.233 s, enough for the 0.2 s scroll and a last step left by
    // rounding.
    frames(14);
    EXPECT_EQ(turnings, 1);
    for (ssize_t i = 0; i < 3; ++i)
        EXPECT_TRUE(uitest::near(pagePosition(i), Vec2(300.0f * (i - 2), 0))) << i;
    // The current page too moves (what rounding left) and turns.
    view->scrollToPage(2);
    frames(14);
    EXPECT_EQ(turnings, 2);
    // Neither 3 nor -1 names one of the three pages: no scroll starts, so no event follows.
    view->scrollToPage(3);
    view->scrollToPage(-1);
    frames(14);
    EXPECT_EQ(turnings, 2);
    EXPECT_EQ(view->getCurPageIndex(), 2);

    // Inserting before the current page keeps its index; the next pass re-places the pages.
    Layout* first = Layout::create();
    view->insertPage(first, 0);
    // The index stays a number and doesn't follow its page: 2 now means the page that was at 1
    // before.
    EXPECT_EQ(view->getCurPageIndex(), 2);
    EXPECT_EQ(view->getPage(0), first);
    frames(1);
    // Page 0 lies two pages before the current one: 300 * (0 - 2) = -600. The same pass gives the
    // new page, made without a size, the width of the view.
    EXPECT_TRUE(uitest::near(first->getPosition(), Vec2(-600, 0)));
    EXPECT_EQ(first->getContentSize().width, 300);

    // Every page gone: the index stays until the next layout pass.
    view->removeAllPages();
    EXPECT_EQ(view->getCurPageIndex(), 2);
    EXPECT_EQ(view->getPage(0), nullptr);
    frames(1);
    EXPECT_EQ(view->getCurPageIndex(), -1);
}

TEST_F(PageViewTest, PageOperationsIgnoreInvalidArguments) {
    makeView(PageDirection::HORIZONTAL, 2);
    Layout* page = view->getPage(1);
    view->addPage(nullptr);
    view->addPage(page);
    view->insertPage(Layout::create(), -1);
    view->insertPage(page, 0);
    view->removePage(nullptr);
    view->removePageAtIndex(5);
    // Null, a page already in the view, a negative insert index and a removal past the end each
    // leave the count at two.
    EXPECT_EQ(view->getPages().size(), 2);
    // Unlike -1, an insert index past the end is accepted.
    view->insertPage(Layout::create(), 9);
    EXPECT_EQ(view->getPages().size(), 3);

    gx::ui::Widget* widget = gx::ui::Widget::create();
    view->addWidgetToPage(widget, 7, false);
    // With false as the last argument a missing page is not made, so the widget stays without a
    // parent.
    EXPECT_EQ(widget->getParent(), nullptr);
    view->addWidgetToPage(widget, 1, false);
    // Index 1 still holds `page`, so the earlier attempt to insert it again at 0 didn't move it.
    EXPECT_EQ(widget->getParent(), page);
    gx::ui::Widget* other = gx::ui::Widget::create();
    view->addWidgetToPage(other, 7, true);
    ASSERT_EQ(view->getPages().size(), 4);
    // With true a page is made, but at the end of the list: index 3, not the 7 asked for.
    EXPECT_EQ(other->getParent(), view->getPage(3));
    EXPECT_EQ(view->getPage(3)->getContentSize().width, 300);

    view->setCurPageIndex(9);
    // Index 9 is refused and the old index kept, not clamped to the last page.
    EXPECT_EQ(view->getCurPageIndex(), 0);
    // Setting the index jumps: the next layout pass puts the page in place, with no scroll and no
    // turning event.
    view->setCurPageIndex(3);
    frames(1);
    EXPECT_TRUE(uitest::near(view->getPage(3)->getPosition(), Vec2(0, 0)));
    EXPECT_EQ(turnings, 0);
    view->removePageAtIndex(3);
    frames(1);
    // The current page was the last one, so the layout pass brings the index from 3 back to 2 and
    // shows that page.
    EXPECT_EQ(view->getCurPageIndex(), 2);
    EXPECT_TRUE(uitest::near(view->getPage(2)->getPosition(), Vec2(0, 0)));
}

TEST_F(PageViewTest, OnlyTheFirstChildTouchDrivesThePages) {
    makeView();
    // Two touch-enabled halves of page 0, each swallowing its own finger.
    uitest::ProbeWidget* left = probe(view->getPage(0), 150, 300, 75, 150, "left");
    uitest::ProbeWidget* right = probe(view->getPage(0), 150, 300, 225, 150, "right");
    // The view spans x 330 to 630, with its halves meeting at 480: 400 falls on the left child and
    // 560 on the right one.
    fingerAt(1, host::TouchPhase::Began, 400, 320);
    fingerAt(2, host::TouchPhase::Began, 560, 320);
    EXPECT_TRUE(right->isHighlighted());
    // The move of 60 takes the highlight from the right child, yet the page stays, because the
    // left child was touched first and drives it.
    fingerAt(2, host::TouchPhase::Moved, 500, 320);
    EXPECT_FALSE(right->isHighlighted());
    EXPECT_TRUE(uitest::near(pagePosition(0), Vec2(0, 0)));
    fingerAt(1, host::TouchPhase::Moved, 380, 320);
    fingerAt(1, host::TouchPhase::Moved, 300, 320);
    EXPECT_FALSE(left->isHighlighted());
    // The driving finger went from 400 to 300, hence -100.
    EXPECT_TRUE(uitest::near(pagePosition(0), Vec2(-100, 0), 1e-2f));
    // Ending the other finger runs the release: back to page 0.
    fingerAt(2, host::TouchPhase::Ended, 500, 320);
    frames(14);
    EXPECT_EQ(turnings, 1);
    EXPECT_TRUE(uitest::near(pagePosition(0), Vec2(0, 0)));
    // The driving finger's own end runs a release again. The page is already at rest, but a second
    // event is still sent.
    fingerAt(1, host::TouchPhase::Ended, 300, 320);
    frames(14);
    EXPECT_EQ(turnings, 2);
}

TEST_F(PageViewTest, AChildGoneInTheMiddleOfItsTouchLeavesThePagesToOthers) {
    struct Row {
        const char* name;
        bool keptAlive; // removed only, or removed and destroyed
        bool byChild;   // the next drag on another child, or on the view itself
    };
    const Row rows[] = {{"destroyed, then a child", false, true},
                        {"removed, then a child", true, true},
                        {"destroyed, then the view", false, false},
                        {"removed, then the view", true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row finds no view yet. Later rows take the old one out so that it can't catch
        // the new fingers.
        if (view)
            view->removeFromParent();
        makeView();
        // The left half of page 0 swallows its finger; it goes while the finger is down.
        uitest::ProbeWidget* gone = probe(view->getPage(0), 150, 300, 75, 150, "gone");
        // The extra reference keeps the child alive after its removal; in the destroyed rows it is
        // null and holds nothing.
        gx::RefPtr<uitest::ProbeWidget> keep(row.keptAlive ? gone : nullptr);
        fingerAt(1, host::TouchPhase::Began, 400, 320);
        gone->removeFromParent();
        frames(1);
        fingerAt(1, host::TouchPhase::Ended, 400, 320);
        if (row.byChild)
            probe(view->getPage(0), 150, 300, 225, 150, "next");
        fingerAt(2, host::TouchPhase::Began, 560, 320);
        fingerAt(2, host::TouchPhase::Moved, 540, 320);
        fingerAt(2, host::TouchPhase::Moved, 460, 320);
        // Finger 2 moved from 560 to 460. Were the lost child still taken for the driver, these
        // moves would be ignored and page 0 would stay at 0.
        EXPECT_TRUE(uitest::near(pagePosition(0), Vec2(-100, 0), 1e-2f));
        fingerAt(2, host::TouchPhase::Ended, 460, 320);
        // 100 is short of the 150 threshold, so the release returns to page 0.
        frames(14);
        EXPECT_TRUE(uitest::near(pagePosition(0), Vec2(0, 0)));
    }
}

TEST_F(PageViewTest, FactoryAndClone) {
    const gx::ObjectFactory::TInfo* entry = gx::ObjectFactory::getInstance()->getTypeInfo("PageView");
    ASSERT_NE(entry, nullptr);
    auto* made = dynamic_cast<PageView*>(entry->_fun());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDescription(), "PageView");
    EXPECT_TRUE(made->isClippingEnabled());
    made->setLayoutType(Layout::Type::VERTICAL);
    // The request for a vertical layout is ignored and the type stays absolute.
    EXPECT_EQ(made->getLayoutType(), Layout::Type::ABSOLUTE);

    makeView(PageDirection::VERTICAL, 2);
    view->setCustomScrollThreshold(40);
    auto* copy = dynamic_cast<PageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPages().size(), 2);
    EXPECT_EQ(copy->getDirection(), PageDirection::VERTICAL);
    EXPECT_EQ(copy->getCustomScrollThreshold(), 40);
    // Setting 40 also turned the custom flag on, and the copy carries both.
    EXPECT_TRUE(copy->isUsingCustomScrollThreshold());
}
