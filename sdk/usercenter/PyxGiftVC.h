#pragma once

#include <memory>
#include <vector>

#include "sdk/kits/JsonValue.h"
#include "sdk/ui/LayoutConstraint.h"

#include "host/ui/TableViewDelegate.h"
#include "host/ui/ViewController.h"

namespace host {
class Button;
class ScrollView;
class TableView;
class View;
} // namespace host

namespace sdk {

// The gift page: the game's gift packs of the type chosen by the buttons at its top
// ("Sdkdetail/card", "lx" the button's tag − 10), in one piece; the table is as tall as
// its rows.
class PyxGiftVC : public host::ViewController, public host::TableViewDataSource {
public:
    static constexpr const char* kListPath = "Sdkdetail/card";
    static constexpr const char* kCellNib = "PyxGiftCell";
    // The type buttons' tags; the first is `oneBtn`.
    static constexpr int kFirstTypeTag = 11;

    void loadData();
    // Changes the type (nothing for the selected one).
    void doBtnClick(host::Button& sender);

    host::View& giftView() const { return *_giftView; }
    host::View& btnsView() const { return *_btnsView; }
    host::Button& oneBtn() const { return *_oneBtn; }
    host::TableView& tableView() const { return *_tableView; }
    LayoutConstraint& tableViewH() const { return *_tableViewH; }
    host::Button* nowBtn() const { return _nowBtn.lock().get(); }
    const std::vector<JsonValue>& dataSource() const { return _dataSource; }

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;

    const char* className() const override { return "PyxGiftVC"; }

protected:
    // The storyboard scene's views and outlets.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    void _initUI();
    void showList(const JsonValue& reply);

    std::shared_ptr<host::ScrollView> _scroll;
    std::shared_ptr<host::View> _giftView;
    std::shared_ptr<host::View> _btnsView;
    std::shared_ptr<host::Button> _oneBtn;
    std::shared_ptr<host::TableView> _tableView;
    std::unique_ptr<LayoutConstraint> _tableViewH;
    std::weak_ptr<host::Button> _nowBtn;
    std::vector<JsonValue> _dataSource;
};

} // namespace sdk
