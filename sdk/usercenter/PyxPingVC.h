#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdk/kits/DropDownMenuDelegate.h"
#include "sdk/usercenter/PyxInputView.h"
#include "sdk/usercenter/PyxRefreshViewController.h"

namespace host {
class ImageView;
class View;
} // namespace host

namespace sdk {

class DropDownMenu;

// The game's comments, a page at a time, sorted by popularity ("px" 1) or by time ("px" 0)
// through the drop-down menu; under the banner that opens the comment rules. A row's like
// is sent at once, a tap opens the comment's replies, and the bar posts a new comment.
class PyxPingVC : public PyxRefreshViewController,
                  public PyxInputViewDelegate,
                  public DropDownMenuDataSource,
                  public DropDownMenuDelegate {
public:
    static constexpr const char* kListPath = "Sdkcomments/get";
    static constexpr const char* kCommitPath = "Sdkcomments/commit";
    static constexpr const char* kCellNib = "PyxPingCell";
    static constexpr const char* kRulesName = "评论规则";
    static constexpr const char* kRulesPath = "Agreement/yz";

    ~PyxPingVC() override;

    PyxInputView& inputView();
    host::View& topView();
    DropDownMenu& menu();
    host::ImageView& picView();
    const std::vector<std::string>& menuArr() const { return _menuArr; }
    // The order sent as "px": 0 by time, 1 by popularity.
    long flag() const { return _flag; }

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    void inputViewDidClickSendButton(PyxInputView& bar) override;
    void doCommitWithText(const std::string& text);
    void goToRoleVC();

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;
    std::optional<double> heightForRow(host::TableView& table, std::size_t row) override;
    void didSelectRow(host::TableView& table, std::size_t row) override;

    std::size_t numberOfOptions(DropDownMenu& menu) override;
    double heightForOption(DropDownMenu& menu, std::size_t index) override;
    std::string titleForOption(DropDownMenu& menu, std::size_t index) override;
    void didSelectOption(DropDownMenu& menu, std::size_t index) override;

    const char* className() const override { return "PyxPingVC"; }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void _initUI();
    void layoutPage();

    std::shared_ptr<PyxInputView> _inputView;
    std::shared_ptr<host::View> _topView;
    std::shared_ptr<DropDownMenu> _menu;
    std::shared_ptr<host::ImageView> _picView;
    std::vector<std::string> _menuArr;
    long _flag = 0;
};

} // namespace sdk
