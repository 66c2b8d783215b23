#pragma once

#include <functional>
#include <memory>

#include "sdk/usercenter/PyxRefreshViewController.h"

namespace sdk {

class PyxUserMsgModel;

// The message centre: the player's messages a page at a time; tapping one opens its web
// page and marks an unread one read ("Mynews/news"), which clears its dot and tells the
// profile page through refreshBlock.
class PyxUserMsgVC : public PyxRefreshViewController {
public:
    static constexpr const char* kListPath = "Mynews/listnews";
    static constexpr const char* kReadPath = "Mynews/news";
    static constexpr const char* kCellNib = "PyxUserMsgCell";

    // After a message was marked read.
    std::function<void()> refreshBlock;

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    void readNewsWithModel(const std::shared_ptr<PyxUserMsgModel>& model, std::size_t row);

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;
    void didSelectRow(host::TableView& table, std::size_t row) override;

    const char* className() const override { return "PyxUserMsgVC"; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void _initUI();
};

} // namespace sdk
