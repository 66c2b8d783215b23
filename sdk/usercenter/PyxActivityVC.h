#pragma once

#include <memory>

#include "sdk/usercenter/PyxRefreshViewController.h"

namespace host {
class View;
}

namespace sdk {

// The welfare tab's activities: the game's activity posts a page at a time, pull-down to
// reload; a row opens its post in the user centre's web page. An empty first page shows a
// picture with a line saying there are no activities.
class PyxActivityVC : public PyxRefreshViewController {
public:
    static constexpr const char* kListPath = "Sdkdetail/gameActivity";
    static constexpr const char* kCellNib = "PyxActivityCell";
    static constexpr const char* kEmptyText = "此游戏暂无活动，敬请期待哦~";

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;

    // The empty-list placeholder.
    host::View& tempView();

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;
    void didSelectRow(host::TableView& table, std::size_t row) override;

    const char* className() const override { return "PyxActivityVC"; }

protected:
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    void _initUI();

    std::shared_ptr<host::View> _tempView;
};

} // namespace sdk
