#pragma once

#include <memory>

#include "sdk/usercenter/PyxRefreshViewController.h"

namespace host {
class View;
}

namespace sdk {

// The game's guide posts a page at a time ("Sdkdetail/gonglue"); a row opens its post. The
// first page loads once, when the view loads; an empty one shows the placeholder.
class PyxStrategyVC : public PyxRefreshViewController {
public:
    static constexpr const char* kListPath = "Sdkdetail/gonglue";
    static constexpr const char* kCellNib = "PyxStrategyCell";
    static constexpr const char* kEmptyText = "此游戏暂无攻略，敬请期待哦~";
    static constexpr double kRowHeight = 243.0;

    // The empty-list placeholder, built on first use.
    host::View& tempView();

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;
    void didSelectRow(host::TableView& table, std::size_t row) override;

    const char* className() const override { return "PyxStrategyVC"; }

protected:
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    void _initUI();

    std::shared_ptr<host::View> _tempView;
};

} // namespace sdk
