/*
 * Drives ScrollView and TableView with simulated touches, wheel steps and time, then checks
 * offsets, cells and the order of delegate calls. ScrollLog keeps those calls as strings, and
 * waiting for a scroll to finish means running the driver until the log's last entry is an end.
 * Pages and List put a paging strip or a table into the driver's game window; Rows fills the
 * table's cells, which come from the table's reuse pool. Cells exist only after a layout, so List
 * lays the table out once before a test reads them.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "host/ui/TableViewCell.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/ViewKitDriver.h"

namespace {

using namespace host;

class ScrollLog : public TableViewDelegate {
public:
    void willBeginDragging(ScrollView&) override { calls.push_back("will begin dragging"); }
    void didEndDragging(ScrollView&, bool decelerate) override {
        calls.push_back(decelerate ? "did end dragging, decelerating" : "did end dragging");
    }
    void didEndDecelerating(ScrollView&) override { calls.push_back("did end decelerating"); }
    void didEndScrollingAnimation(ScrollView&) override { calls.push_back("did end scrolling animation"); }
    void didSelectRow(TableView&, std::size_t row) override {
        calls.push_back("select " + std::to_string(row));
    }
    // No entry means nullopt, and the row then takes the table's own row height. An entry
    // overrides that one row, as 96 does for row 3 in the reload test.
    std::optional<double> heightForRow(TableView&, std::size_t row) override {
        auto found = heights.find(row);
        return found == heights.end() ? std::nullopt : std::optional<double>(found->second);
    }
    // Looks at the last call alone. "did end dragging, decelerating" does not count, because the
    // view is still moving and "did end decelerating" is yet to come.
    bool ended() const {
        return !calls.empty() &&
               (calls.back() == "did end decelerating" || calls.back() == "did end dragging");
    }
    std::vector<std::string> calls;
    std::map<std::size_t, double> heights;
};

// A page strip of three 300-point pages, dragged left by a finger.
struct Pages {
    testsupport::ViewKitDriver driver;
    std::shared_ptr<ScrollView> strip = std::make_shared<ScrollView>(Rect(0, 0, 300, 200));
    ScrollLog log;

    // The strip is given the address of log, so a Pages object must stay where it was built.
    // Content 900 wide in a strip of 300 gives the page offsets 0, 300 and 600.
    Pages() {
        strip->setContentSize({900, 200});
        strip->setPagingEnabled(true);
        strip->setDelegate(&log);
        driver.kit().gameWindow().addSubview(strip);
    }
    // A drag leftwards in moves of `stepX`, with `pause` seconds between moves.
    void swipe(double distance, double stepX, double pause) {
        driver.touch(TouchPhase::Began, {250, 100});
        // The pause sets the speed: 10 points every 0.2 seconds is 50 points a second. With a
        // distance that is a multiple of stepX the last move already stands at the release point,
        // so the release itself adds no movement.
        for (double moved = stepX; moved <= distance; moved += stepX) {
            driver.advance(pause);
            driver.touch(TouchPhase::Moved, {250 - moved, 100});
        }
        driver.touch(TouchPhase::Ended, {250 - distance, 100});
        driver.runUntil([&] { return log.ended(); });
    }
};

TEST(ScrollView, PagingSnapsToAPageOnRelease) {
    struct Case {
        double distance, step, pause, page;
    };
    // The first two rows cover the same 100 points, so speed alone decides between page 1 and page
    // 0. The last two are equally slow, so there the distance decides.
    for (const Case& c : std::vector<Case>{
             {100, 10, 0.0, 1}, // a flick turns the page
             {100, 10, 0.2, 0}, // a slow third of a page falls back
             {200, 10, 0.2, 1}, // a slow two thirds go on
         }) {
        Pages pages;
        pages.swipe(c.distance, c.step, c.pause);
        EXPECT_DOUBLE_EQ(pages.strip->contentOffset().x, c.page * 300) << c.distance << " " << c.pause;
        // Falling back to the old page is movement too, so the slow short drag also reports
        // deceleration and its end.
        EXPECT_EQ(pages.log.calls,
                  (std::vector<std::string>{"will begin dragging", "did end dragging, decelerating",
                                            "did end decelerating"}));
    }
}

TEST(ScrollView, AnimatedOffsetChangeEndsWithItsOwnReport) {
    Pages pages;
    pages.strip->setContentOffset({600, 0}, true);
    // Stops at the first report, whatever it is; the comparisons below then show that it was the
    // animation's and that the offset had already arrived.
    EXPECT_TRUE(pages.driver.runUntil([&] { return !pages.log.calls.empty(); }));
    EXPECT_DOUBLE_EQ(pages.strip->contentOffset().x, 600);
    EXPECT_EQ(pages.log.calls, (std::vector<std::string>{"did end scrolling animation"}));

    pages.strip->setContentOffset({0, 0});
    // Gives a late report time to turn up before the count is checked.
    pages.driver.advance(1.0);
    EXPECT_EQ(pages.log.calls.size(), 1u) << "a change without animation reports no end";
}

TEST(ScrollView, ReleaseDeceleratesAndSpringsBackInside) {
    testsupport::ViewKitDriver driver;
    auto list = std::make_shared<ScrollView>(Rect(0, 0, 300, 400));
    list->setContentSize({300, 4000});
    ScrollLog log;
    list->setDelegate(&log);
    driver.kit().gameWindow().addSubview(list);

    driver.drag({{150, 300}, {150, 280}, {150, 260}, {150, 240}, {150, 220}});
    // Read right after the drag, so the distance beyond it comes from the deceleration.
    const double released = list->contentOffset().y;
    EXPECT_TRUE(driver.runUntil([&] { return log.ended(); }));
    EXPECT_GT(list->contentOffset().y, released + 100) << "the flick carries on";
    EXPECT_LE(list->contentOffset().y, list->maximumOffset().y);

    // Pulled past the top, it comes back to rest at the top.
    list->setContentOffset({0, 0});
    // The last entry is still the end of the first scroll. Without clearing it, ended() would be
    // true at once and the wait below would not wait.
    log.calls.clear();
    driver.touch(TouchPhase::Began, {150, 100});
    for (double y = 120; y <= 200; y += 20) {
        driver.advance(0.1);
        driver.touch(TouchPhase::Moved, {150, y});
    }
    // The finger went down by 100 points. Asking for just over 30 past the top leaves room for
    // resistance at the edge.
    EXPECT_LT(list->contentOffset().y, -30);
    driver.advance(0.1);
    driver.touch(TouchPhase::Ended, {150, 200});
    EXPECT_TRUE(driver.runUntil([&] { return log.ended(); }));
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 0);
}

TEST(ScrollView, WheelScrollsTheViewUnderThePointer) {
    testsupport::ViewKitDriver driver({640, 480}, 2.0);
    auto list = std::make_shared<ScrollView>(Rect(0, 0, 300, 400));
    list->setContentSize({300, 500});
    auto inner = std::make_shared<View>(Rect(10, 10, 100, 100));
    list->addSubview(inner);
    driver.kit().gameWindow().addSubview(list);
    // Outside the list the window itself takes no hit, so the last wheel step finds nothing to
    // scroll and is refused.
    driver.kit().gameWindow().setPassesTouchesThrough(true);

    // Pixels at scale 2; a line down is 40 points.
    EXPECT_TRUE(driver.kit().takeWheel(100, 100, 0, -1));
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 40);
    // Ten lines ask for 400 points, but content of 500 in a view of 400 leaves an end offset of
    // 100.
    EXPECT_TRUE(driver.kit().takeWheel(100, 100, 0, -10));
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 100) << "stops at the end";
    // Pixel 900 is point 450, to the right of the list's 300 points.
    EXPECT_FALSE(driver.kit().takeWheel(900, 100, 0, 1)) << "nothing to scroll there";
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 100);
}

// Rows that say which row they show; each cell made is counted.
class Rows : public TableViewDataSource {
public:
    std::size_t numberOfRows(TableView&) override { return texts.size(); }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, std::size_t row) override {
        // Gives a free cell, or a new one from make() through the factory List registers. The
        // result is used without a null check, which holds only while "RowCell" is registered.
        auto cell = table.dequeueReusableCell("RowCell");
        // The cast relies on make() having given tag 1 to a Label.
        auto* label = static_cast<Label*>(cell->contentView().viewWithTag(1));
        label->setText(texts[row]);
        // Only some rows set the colour: a reused cell keeps the last one set.
        if (row % 10 == 0)
            label->setTextColor(Color::rgb(200, 0, 0));
        return cell;
    }
    // Runs when the table has no free cell to hand out, so made counts cells built, not rows
    // shown.
    std::shared_ptr<TableViewCell> make() {
        ++made;
        auto cell = std::make_shared<TableViewCell>("RowCell");
        auto label = std::make_shared<Label>(Rect(12, 4, 296, 20));
        label->setTag(1);
        // Zero means no limit on lines; the automatic height test needs its long text to wrap.
        label->setNumberOfLines(0);
        label->setFont(Font::system(15));
        cell->contentView().addSubview(label);
        // The label is found by tag through the argument, not captured, so the cell does not end
        // up holding itself alive.
        cell->contentView().setLayoutHook([](View& content) {
            View* l = content.viewWithTag(1);
            l->setFrame(Rect(12, 4, content.bounds().width - 24, content.bounds().height - 8));
        });
        // Must mirror the insets of the layout hook: 12 on both sides is the 24 taken off the
        // width, and 4 above and below is the 8 added to the height. In a cell 320 wide the text
        // gets 296 points.
        cell->setFittingHeight([](TableViewCell& c, double width) {
            auto* l = static_cast<Label*>(c.contentView().viewWithTag(1));
            return l->sizeThatFits({width - 24, 0}).height + 8;
        });
        return cell;
    }
    std::vector<std::string> texts;
    int made = 0;
};

struct List {
    testsupport::ViewKitDriver driver{{320, 640}, 1.0};
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 0, 320, 640));
    Rows rows;
    ScrollLog log;

    // The table is given this object's address for its factory, data source and delegate, so a
    // List must not be moved. The factory is registered before the layout, which already asks for
    // cells.
    explicit List(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            rows.texts.push_back("row " + std::to_string(i));
        table->registerCell("RowCell", [this] { return rows.make(); });
        table->setRowHeight(66);
        table->setDataSource(&rows);
        table->setDelegate(&log);
        driver.kit().gameWindow().addSubview(table);
        table->layoutIfNeeded();
    }
};

TEST(TableView, ShowsTheRowsInViewAndReusesTheirCells) {
    List list(100);
    // 640 / 66 is about 9.7, so ten rows are at least partly in view.
    EXPECT_EQ(list.table->visibleCells().size(), 10u);
    EXPECT_DOUBLE_EQ(list.table->contentSize().height, 6600);

    // Steps of half a row try both aligned and cut rows. At offset 33 the view reaches into eleven
    // rows, so the limit of 12 cells leaves one spare.
    for (double y = 0; y <= list.table->maximumOffset().y; y += 33) {
        list.table->setContentOffset({0, y});
        for (TableViewCell* cell : list.table->visibleCells()) {
            // Asks one point below the cell's top edge, which avoids the boundary shared with the
            // row above.
            const long row = list.table->rowAtPoint({1, cell->frame().y + 1});
            ASSERT_GE(row, 0);
            EXPECT_EQ(cell->contentView().viewWithTag(1)->displayedText(), "row " + std::to_string(row));
        }
    }
    EXPECT_LE(list.rows.made, 12) << "cells are reused as rows scroll by";
    // The last step is offset 5940, which shows down to 6580; row 99 starts at 6534 and so has a
    // cell. Its fill sets no colour, so the red must come from an earlier row that used the same
    // cell.
    auto* last = list.table->cellForRow(99);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(static_cast<Label*>(last->contentView().viewWithTag(1))->textColor(), Color::rgb(200, 0, 0))
        << "a reused cell keeps what its last fill left";

    EXPECT_EQ(list.table->dequeueReusableCell("NoSuchCell"), nullptr);
}

TEST(TableView, ReloadingOneRowMovesTheRowsBelow) {
    List list(20);
    // A copy, not a reference, so it still holds the old frame after the reload. Row 3 grows from
    // 66 to 96, and row 4 and the content end move by those 30 points.
    const Rect below = list.table->cellForRow(4)->frame();
    list.log.heights[3] = 96;
    list.table->reloadRow(3);
    EXPECT_DOUBLE_EQ(list.table->rectForRow(3).height, 96);
    EXPECT_DOUBLE_EQ(list.table->cellForRow(3)->frame().height, 96);
    EXPECT_DOUBLE_EQ(list.table->cellForRow(4)->frame().y, below.y + 30);
    EXPECT_DOUBLE_EQ(list.table->contentSize().height, 20 * 66 + 30);
}

TEST(TableView, AutomaticHeightsFollowTheText) {
    List list(0);
    list.rows.texts = {"short", std::string(300, 'w') + " a long comment that wraps over several lines",
                       "short"};
    // The texts changed after the first layout and no reloadData follows: setting the row height
    // and laying out must be enough to pick them up.
    list.table->setRowHeight(TableView::kAutomaticDimension);
    list.table->layoutIfNeeded();
    const double shortRow = list.table->rectForRow(0).height;
    EXPECT_GT(shortRow, 10);
    // The 300 letters have no space among them, so the label has to break inside the word to reach
    // this height.
    EXPECT_GT(list.table->rectForRow(1).height, shortRow * 3);
    EXPECT_DOUBLE_EQ(list.table->rectForRow(2).height, shortRow);
}

TEST(TableView, EndSignalFiresOncePerArrival) {
    List list(30);
    int arrivals = 0;
    list.table->setEndReached([&](TableView&) { ++arrivals; });
    const double end = list.table->maximumOffset().y;
    // The first visit to end counts. Going back 0.25 is still at the end, so the next visit is no
    // new arrival; 300 leaves it, and the last one makes two.
    for (double y : {100.0, end, end - 0.25, end, 300.0, end})
        list.table->setContentOffset({0, y});
    EXPECT_EQ(arrivals, 2);
}

TEST(TableView, TapSelectsARowAndADragDoesNot) {
    List list(30);
    // The tap is at y 162, inside row 2, which spans 132 to 198. The drag below also starts on a
    // row, yet must not select it.
    list.driver.tapAt({160, 66 * 2 + 30});
    list.driver.drag({{160, 400}, {160, 380}, {160, 360}, {160, 340}});
    // The tap left "select 2" as the last entry, so this wait ends with the drag's own end.
    list.driver.runUntil([&] { return list.log.ended(); });
    std::vector<std::string> selections;
    for (const std::string& call : list.log.calls)
        if (call.rfind("select", 0) == 0)
            selections.push_back(call);
    EXPECT_EQ(selections, (std::vector<std::string>{"select 2"}));
    EXPECT_EQ(list.table->selectedRow(), 2);
}

TEST(TableView, DrawsAsTheGoldenShowsScrolledHalfWay) {
    List list(0);
    list.driver.kit().gameWindow().setBackgroundColor(Color::white());
    auto header = std::make_shared<Label>(Rect(0, 0, 320, 50));
    header->setText("表头 Header");
    header->setTextAlignment(TextAlign::Center);
    header->setBackgroundColor(Color::rgb(255, 220, 160));
    list.table->setTableHeaderView(header);
    for (int i = 0; i < 40; ++i)
        list.rows.texts.push_back("第 " + std::to_string(i) + " 行 row");
    list.table->setRowHeight(44);
    // The rows were added after the constructor's layout, so the table has to count them again.
    // The layout comes before maximumOffset is read, since that depends on the content height.
    list.table->reloadData();
    list.table->layoutIfNeeded();
    list.table->setContentOffset({0, (list.table->maximumOffset().y) / 2});
    EXPECT_TRUE(testsupport::matchesGolden(list.driver.render(), "ui/table_half_way", {8, 40}));
}

} // namespace
