#pragma once

#include <memory>
#include <string>

#include "sdk/usercenter/PyxInputView.h"
#include "sdk/usercenter/PyxRefreshViewController.h"

#include "host/ui/Geometry.h"

namespace sdk {

class PyxPingModel;
class PyxPingTwoHead;

// The replies of one comment: the comment as the table's header (with its own like), the
// replies a page at a time below it, and the bar that posts a reply ("pid" = the comment).
class PyxPingTwoVC : public PyxRefreshViewController, public PyxInputViewDelegate {
public:
    static constexpr const char* kListPath = "Sdkcomments/listscomments";
    static constexpr const char* kCommitPath = "Sdkcomments/commit";
    static constexpr const char* kCellNib = "PyxPingTwoCell";

    ~PyxPingTwoVC() override;

    // The comments list's own record.
    const std::shared_ptr<PyxPingModel>& headModel() const { return _headModel; }
    void setHeadModel(std::shared_ptr<PyxPingModel> model) { _headModel = std::move(model); }
    PyxPingTwoHead& headView();
    PyxInputView& inputView();

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    void inputViewDidClickSendButton(PyxInputView& bar) override;
    void doCommitWithText(const std::string& text);

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;
    std::optional<double> heightForRow(host::TableView& table, std::size_t row) override;

    const char* className() const override { return "PyxPingTwoVC"; }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void _initUI();
    void layoutPage();

    std::shared_ptr<PyxPingModel> _headModel;
    std::shared_ptr<PyxPingTwoHead> _headView;
    std::shared_ptr<PyxInputView> _inputView;
    host::Size _laidOutSize;
};

} // namespace sdk
