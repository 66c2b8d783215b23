#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "host/ui/ScrollViewDelegate.h"

namespace host {

class TableView;
class TableViewCell;

// The rows of a table view (one section).
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual std::size_t numberOfRows(TableView& table) = 0;
    // Usually a cell dequeued by its reuse identifier and filled for the row.
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView& table, std::size_t row) = 0;
};

// A table view's questions and reports besides its scrolling.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // No answer: the table's row height.
    virtual std::optional<double> heightForRow(TableView& table, std::size_t row) {
        (void)table;
        (void)row;
        return std::nullopt;
    }
    virtual void didSelectRow(TableView& table, std::size_t row) {
        (void)table;
        (void)row;
    }
};

} // namespace host
