#pragma once

#include <memory>
#include <vector>

#include "sdk/kits/JsonValue.h"
#include "sdk/ui/LayoutConstraint.h"

#include "host/ui/TableViewDelegate.h"
#include "host/ui/ViewController.h"

namespace host {
class Button;
class Label;
class ScrollView;
class TableView;
class View;
} // namespace host

namespace sdk {

class PyxShowLabel;

// The welfare page: from one request ("Sdkdetail/fuli") the game's rebate text, the VIP
// level table and the welfare text. A long table starts whole and folds to four rows; a
// text of four rows or more starts at three lines and unfolds.
class PyxWelfareVC : public host::ViewController, public host::TableViewDataSource {
public:
    static constexpr const char* kPath = "Sdkdetail/fuli";
    static constexpr const char* kCellNib = "PyxWelfareVipCell";
    // The folded table: four rows of 44, the header among them.
    static constexpr double kFoldedTableHeight = 176.0;

    void loadData();
    void doFanliBtnClick();
    void showFuliOrClose(host::Button& sender);
    void doVipBtnClick(host::Button& sender);

    // Outlets.
    host::View& fanliView() const { return *_fanliView; }
    host::Label& fanliL() const { return *_fanliL; }
    host::Button& fanliBtn() const { return *_fanliBtn; }
    host::View& vipView() const { return *_vipView; }
    host::TableView& tableView() const { return *_tableView; }
    LayoutConstraint& tableViewH() const { return *_tableViewH; }
    LayoutConstraint& tableViewBottom() const { return *_tableViewBottom; }
    host::Button& vipBtn() const { return *_vipBtn; }
    host::View& fuliView() const { return *_fuliView; }
    PyxShowLabel& fuliL() const { return *_fuliL; }
    LayoutConstraint& fuliH() const { return *_fuliH; }
    LayoutConstraint& fuliBottom() const { return *_fuliBottom; }
    host::Button& fuliBtn() const { return *_fuliBtn; }
    const std::vector<JsonValue>& dataSource() const { return _dataSource; }

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;

    const char* className() const override { return "PyxWelfareVC"; }

protected:
    // The storyboard scene's views and outlets.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    void _initUI();
    void showReply(const JsonValue& reply);
    // Three lines of the welfare text's font.
    double foldedFuliHeight() const;

    std::shared_ptr<host::ScrollView> _scroll;
    std::shared_ptr<host::View> _fanliView;
    std::shared_ptr<host::Label> _fanliL;
    std::shared_ptr<host::Button> _fanliBtn;
    std::shared_ptr<host::View> _vipView;
    std::shared_ptr<host::TableView> _tableView;
    std::unique_ptr<LayoutConstraint> _tableViewH;
    std::unique_ptr<LayoutConstraint> _tableViewBottom;
    std::shared_ptr<host::Button> _vipBtn;
    std::shared_ptr<host::View> _fuliView;
    std::shared_ptr<PyxShowLabel> _fuliL;
    std::unique_ptr<LayoutConstraint> _fuliH;
    std::unique_ptr<LayoutConstraint> _fuliBottom;
    std::shared_ptr<host::Button> _fuliBtn;
    std::vector<JsonValue> _dataSource;
};

} // namespace sdk
