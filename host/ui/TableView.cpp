/*
 * Lays out rows from two parallel arrays, _rowTops and _rowHeights, and keeps cells only for the
 * rows that meet the visible span. A reload empties _visible into the reuse pool and sets
 * _needsReload; the next layout asks for the row count and heights again, then layoutCells fills
 * the span. Scrolling runs layoutCells alone, through offsetChanged. A cell is either in _visible,
 * in _pool or in the hands of the data source, which gets it from dequeueReusableCell. The
 * selection is kept as a row number, so it outlasts the cell that shows it.
 */
#include "host/ui/TableView.h"

#include "host/device/SystemLog.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/TableViewCell.h"

#include <algorithm>

namespace host {

TableView::TableView() {
    setAlwaysBounceVertical(true);
}

TableView::TableView(Rect frame) : ScrollView(frame) {
    setAlwaysBounceVertical(true);
}

void TableView::setDataSource(TableViewDataSource* source) {
    _dataSource = source;
    reloadData();
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    _delegate = delegate;
    // The base class gets the same object, so its own delegate calls reach it too.
    ScrollView::setDelegate(delegate);
    reloadData();
}

void TableView::setRowHeight(double height) {
    _rowHeight = height;
    reloadData();
}

// Cells already pooled under this identifier stay there and are handed out before the new layout
// is used.
void TableView::registerCell(const std::string& reuseIdentifier, CellLayout layout) {
    _layouts[reuseIdentifier] = std::move(layout);
}

void TableView::registerNib(const std::string& nibName, const std::string& reuseIdentifier) {
    registerCell(reuseIdentifier, [nibName, reuseIdentifier] {
        return LayoutRegistry::shared().loadCell(nibName, reuseIdentifier);
    });
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier) {
    auto pooled = _pool.find(reuseIdentifier);
    if (pooled != _pool.end() && !pooled->second.empty()) {
        // Taken out of the pool, so a second dequeue cannot return the same cell. It still has its
        // former content, which the data source must overwrite.
        std::shared_ptr<TableViewCell> cell = std::move(pooled->second.back());
        pooled->second.pop_back();
        return cell;
    }
    auto layout = _layouts.find(reuseIdentifier);
    std::shared_ptr<TableViewCell> cell =
        layout != _layouts.end() && layout->second ? layout->second() : nullptr;
    // Also reached when a registered layout returns null.
    if (!cell)
        SystemLog::write(("table view: no cell registered as \"" + reuseIdentifier + "\"").c_str());
    return cell;
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (_header)
        _header->removeFromSuperview();
    _header = std::move(view);
    if (_header)
        addSubview(_header);
    // Row tops start at the header's bottom edge, so they must all be computed again.
    reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (_footer)
        _footer->removeFromSuperview();
    _footer = std::move(view);
    if (_footer)
        addSubview(_footer);
    reloadData();
}

void TableView::reloadData() {
    // Ends because recycle erases the entry it is given. The selected row number is kept; only the
    // cells lose their selected look.
    while (!_visible.empty())
        recycle(_visible.begin()->first);
    _needsReload = true;
    setNeedsLayout();
}

void TableView::reloadRow(std::size_t row) {
    // With a reload pending, the next layout asks for all rows anyway, and the arrays may not
    // match the data source yet.
    if (_needsReload || row >= _rowTops.size())
        return;
    // Recycled before measuring, so an automatic height can reuse this very cell; layoutCells then
    // asks for the row's cell afresh.
    if (_visible.count(row))
        recycle(row);
    const double old = _rowHeights[row];
    _rowHeights[row] = heightOfRow(row);
    // A row growing from 44 to 60 gives 16, which is added to the top of each later row without
    // measuring those rows again.
    const double moved = _rowHeights[row] - old;
    for (std::size_t r = row + 1; r < _rowTops.size(); ++r)
        _rowTops[r] += moved;
    // Cells below move with their rows.
    for (auto& entry : _visible)
        if (entry.first > row)
            entry.second->setFrame(rectForRow(entry.first));
    placeHeaderAndFooter();
    layoutCells();
}

Rect TableView::rectForRow(std::size_t row) const {
    if (row >= _rowTops.size())
        return {};
    return Rect(0, _rowTops[row], bounds().width, _rowHeights[row]);
}

TableViewCell* TableView::cellForRow(std::size_t row) const {
    auto found = _visible.find(row);
    return found == _visible.end() ? nullptr : found->second.get();
}

std::vector<TableViewCell*> TableView::visibleCells() const {
    std::vector<TableViewCell*> cells;
    for (const auto& entry : _visible)
        cells.push_back(entry.second.get());
    return cells;
}

long TableView::rowAtPoint(Point point) const {
    // Finds the first row that starts below the point; the row before it is the candidate. With
    // tops 0, 44 and 88, y = 50 gives row 1. Of several rows with the same top, the last is taken,
    // which passes over rows of height 0. A point in the header gives -1 here, one past the last
    // row gives -1 below.
    auto after = std::upper_bound(_rowTops.begin(), _rowTops.end(), point.y);
    if (after == _rowTops.begin())
        return -1;
    const std::size_t row = static_cast<std::size_t>(after - _rowTops.begin()) - 1;
    return point.y < _rowTops[row] + _rowHeights[row] ? static_cast<long>(row) : -1;
}

void TableView::selectRow(std::size_t row) {
    // Done before the range check, so selecting a row that does not exist clears the selection.
    if (_selected >= 0)
        deselectRow(static_cast<std::size_t>(_selected));
    if (row >= _rowTops.size())
        return;
    _selected = static_cast<long>(row);
    // A row out of view has no cell to mark; layoutCells applies the look when it scrolls in.
    if (TableViewCell* cell = cellForRow(row))
        cell->setSelected(true);
}

void TableView::deselectRow(std::size_t row) {
    if (_selected == static_cast<long>(row))
        _selected = -1;
    if (TableViewCell* cell = cellForRow(row))
        cell->setSelected(false);
}

void TableView::cellTapped(TableViewCell& cell) {
    if (isDragging() || isDecelerating())
        return;
    for (const auto& entry : _visible)
        if (entry.second.get() == &cell) {
            // Copied because the delegate may reload the table, which erases the entry. For the
            // same reason the loop is left straight after the call.
            const std::size_t row = entry.first;
            selectRow(row);
            if (_delegate)
                _delegate->didSelectRow(*this, row);
            return;
        }
}

double TableView::heightOfRow(std::size_t row) {
    if (_delegate)
        if (std::optional<double> h = _delegate->heightForRow(*this, row))
            return std::max(0.0, *h);
    if (_rowHeight != kAutomaticDimension)
        return std::max(0.0, _rowHeight);
    // Automatic: fill a cell for the row and ask it; the cell goes back to the pool.
    std::shared_ptr<TableViewCell> cell = _dataSource ? _dataSource->cellForRow(*this, row) : nullptr;
    if (!cell)
        return 0.0;
    // The width is set first so that the content is measured as it will be shown.
    cell->setFrame(Rect(0, 0, bounds().width, cell->bounds().height));
    const double h = cell->fittingHeight(bounds().width);
    // Back in the pool at once, so a data source that dequeues can measure many rows with a single
    // cell.
    _pool[cell->reuseIdentifier()].push_back(cell);
    return std::max(0.0, h);
}

void TableView::recomputeHeights() {
    _needsReload = false;
    const std::size_t rows = _dataSource ? _dataSource->numberOfRows(*this) : 0;
    _rowTops.assign(rows, 0.0);
    _rowHeights.assign(rows, 0.0);
    double y = _header ? _header->bounds().height : 0.0;
    for (std::size_t row = 0; row < rows; ++row) {
        // With a header 60 high and rows of 44, the tops are 60, 104 and 148.
        _rowTops[row] = y;
        _rowHeights[row] = heightOfRow(row);
        y += _rowHeights[row];
    }
    // The selection survives a reload as long as its row number still exists.
    if (_selected >= static_cast<long>(rows))
        _selected = -1;
    placeHeaderAndFooter();
}

void TableView::placeHeaderAndFooter() {
    const double width = bounds().width;
    double y = 0.0;
    if (_header) {
        _header->setFrame(Rect(0, 0, width, _header->bounds().height));
        y = _header->bounds().height;
    }
    // The last row's bottom already includes the header. Without rows, the footer follows the
    // header directly.
    if (!_rowTops.empty())
        y = _rowTops.back() + _rowHeights.back();
    if (_footer) {
        _footer->setFrame(Rect(0, y, width, _footer->bounds().height));
        y += _footer->bounds().height;
    }
    setContentSize({width, y});
}

void TableView::recycle(std::size_t row) {
    auto found = _visible.find(row);
    if (found == _visible.end())
        return;
    std::shared_ptr<TableViewCell> cell = std::move(found->second);
    _visible.erase(found);
    // Pooled cells are left unselected, so the look does not travel to another row.
    cell->setSelected(false);
    cell->removeFromSuperview();
    _pool[cell->reuseIdentifier()].push_back(std::move(cell));
}

void TableView::layoutCells() {
    // Calls made during the pass, such as those to the data source, may lead back here; a nested
    // pass would change _visible while it is being worked on.
    if (_inLayout)
        return;
    _inLayout = true;
    if (_needsReload)
        recomputeHeights();
    const double top = contentOffset().y, bottom = top + bounds().height;
    // Collected first, because recycle erases from the map this loop walks.
    std::vector<std::size_t> gone;
    for (const auto& entry : _visible) {
        const Rect r = rectForRow(entry.first);
        if (entry.first >= _rowTops.size() || r.maxY() <= top || r.y >= bottom)
            gone.push_back(entry.first);
    }
    for (std::size_t row : gone)
        recycle(row);
    // Starts at the row that contains the top edge instead of scanning from row 0. With rows of
    // 44, no header and a visible span from 100 to 300, rows 2 to 6 get cells. An offset above the
    // first row starts at 0.
    auto first = std::upper_bound(_rowTops.begin(), _rowTops.end(), top);
    std::size_t row = first == _rowTops.begin() ? 0 : static_cast<std::size_t>(first - _rowTops.begin()) - 1;
    for (; row < _rowTops.size() && _rowTops[row] < bottom; ++row) {
        // Rows of height 0 get no cell, and rows that already have one keep it.
        if (_rowHeights[row] <= 0 || _rowTops[row] + _rowHeights[row] <= top || _visible.count(row))
            continue;
        std::shared_ptr<TableViewCell> cell = _dataSource ? _dataSource->cellForRow(*this, row) : nullptr;
        if (!cell)
            continue;
        cell->setFrame(rectForRow(row));
        cell->setSelected(static_cast<long>(row) == _selected);
        addSubview(cell);
        _visible[row] = std::move(cell);
    }
    _inLayout = false;
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (_needsReload)
        recomputeHeights();
    else
        placeHeaderAndFooter();
    layoutCells();
}

void TableView::offsetChanged() {
    layoutCells();
    const double end = contentSize().height + contentInset().bottom;
    // Half a unit of tolerance absorbs rounding: content 1000 high in a view of 400 without inset
    // counts as ended from offset 599.5.
    const bool atEnd = !_rowTops.empty() && contentOffset().y + bounds().height >= end - 0.5;
    if (atEnd && !_atEnd && _endReached) {
        // Set before the signal, so offset changes made by its handler do not signal again. The
        // return keeps the stale local value from overwriting what such changes stored.
        _atEnd = true;
        _endReached(*this);
        return;
    }
    _atEnd = atEnd;
}

} // namespace host
