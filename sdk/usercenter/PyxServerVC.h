#pragma once

#include <memory>

#include "sdk/usercenter/PyxRefreshViewController.h"

namespace host {
class View;
}

namespace sdk {

// The server openings ("Server/lists2"), a page at a time by pull-up; no pull-down: the
// first page loads once, with the view. When the game opens servers dynamically an
// explanation heads the list.
class PyxServerVC : public PyxRefreshViewController {
public:
    static constexpr const char* kListPath = "Server/lists2";
    static constexpr const char* kCellNib = "PyxServerCell";
    static constexpr double kHeadHeight = 80.0;

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;

    // The dynamic-opening explanation.
    host::View& headView();

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;

    const char* className() const override { return "PyxServerVC"; }

protected:
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    void _initUI();

    std::shared_ptr<host::View> _headView;
};

} // namespace sdk
