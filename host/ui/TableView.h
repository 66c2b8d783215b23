#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/ScrollView.h"
#include "host/ui/TableViewDelegate.h"

namespace host {

class TableViewCell;

// A scrolling list of rows in one section, without separators: cells are made by the
// layout registered under a reuse identifier, dequeued and reused as rows scroll out and
// in, and only the rows in view have cells. Row heights come from the delegate, else the
// row height, which may be automatic (the cell's fitting height at the table's width). A
// header view lies above the rows and a footer view below them. Scrolling to the end of the
// content calls the end signal once per arrival.
class TableView : public ScrollView {
public:
    static constexpr double kAutomaticDimension = -1.0;
    using CellLayout = std::function<std::shared_ptr<TableViewCell>()>;

    TableView();
    explicit TableView(Rect frame);

    // Not owned.
    TableViewDataSource* dataSource() const { return _dataSource; }
    void setDataSource(TableViewDataSource* source);
    TableViewDelegate* delegate() const { return _delegate; }
    void setDelegate(TableViewDelegate* delegate);

    double rowHeight() const { return _rowHeight; }
    void setRowHeight(double height);

    // A layout's cells are made with the identifier given here.
    void registerCell(const std::string& reuseIdentifier, CellLayout layout);
    // Cells made by the layout registry's cell nib of that name.
    void registerNib(const std::string& nibName, const std::string& reuseIdentifier);
    // A cell from the reuse pool, else a new one; null (and a log line) for an identifier
    // nothing was registered under.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier);

    const std::shared_ptr<View>& tableHeaderView() const { return _header; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return _footer; }
    void setTableFooterView(std::shared_ptr<View> view);

    // Asks for every row again; no animation.
    void reloadData();
    void reloadRow(std::size_t row);

    std::size_t numberOfRows() const { return _rowTops.size(); }
    // In the table's content; an empty rectangle for a row out of range.
    Rect rectForRow(std::size_t row) const;
    // The cell showing the row, or null when the row is out of view.
    TableViewCell* cellForRow(std::size_t row) const;
    std::vector<TableViewCell*> visibleCells() const;
    // The row under a point of the content, or -1.
    long rowAtPoint(Point point) const;

    void selectRow(std::size_t row);
    void deselectRow(std::size_t row);
    long selectedRow() const { return _selected; }

    void setEndReached(std::function<void(TableView&)> signal) { _endReached = std::move(signal); }

    void layoutSubviews() override;
    const char* className() const override { return "TableView"; }

    // A tap on a cell selects its row and tells the delegate.
    void cellTapped(TableViewCell& cell);

protected:
    void offsetChanged() override;

private:
    void recomputeHeights();
    double heightOfRow(std::size_t row);
    void layoutCells();
    void recycle(std::size_t row);
    void placeHeaderAndFooter();

    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _delegate = nullptr;
    double _rowHeight = 44.0;
    std::map<std::string, CellLayout> _layouts;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> _pool;
    std::map<std::size_t, std::shared_ptr<TableViewCell>> _visible;
    std::shared_ptr<View> _header;
    std::shared_ptr<View> _footer;
    std::vector<double> _rowTops;
    std::vector<double> _rowHeights;
    bool _needsReload = true;
    bool _inLayout = false;
    long _selected = -1;
    bool _atEnd = false;
    std::function<void(TableView&)> _endReached;
};

} // namespace host
