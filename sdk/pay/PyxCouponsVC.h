#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/TableViewDelegate.h"
#include "host/ui/ViewController.h"
#include "sdk/ui/LayoutConstraint.h"

namespace host {
class Button;
class TableView;
class View;
} // namespace host

namespace sdk {

class PyxCouponsModel;

// The checkout coupon picker over the pay centre: the coupons the server says apply to the
// order amount; a usable one's button hands it to couponsBlock and closes the picker.
class PyxCouponsVC : public host::ViewController,
                     public host::TableViewDataSource,
                     public host::TableViewDelegate {
public:
    static constexpr const char* kCouponsPath = "pay/getcoupons";
    static constexpr const char* kCellNib = "PyxCouponsCell";

    // The order amount, set before presentation.
    std::optional<std::string> money;
    std::function<void(const PyxCouponsModel& chosen)> couponsBlock;

    // Asks for the coupons of `money` (once, from viewDidLoad).
    void loadData();
    // The close control: nothing is chosen.
    void doCancel();
    // Opens the box address in the system browser, then closes.
    void goToGameBox();
    bool shouldAutorotate() const override { return false; }

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;

    const std::vector<std::shared_ptr<PyxCouponsModel>>& dataSource() const { return _dataSource; }
    host::TableView* tableView() const { return _tableView.get(); }
    host::View* couponsView() const { return _couponsView.get(); }
    LayoutConstraint& left() const { return *_left; }

    const char* className() const override { return "PyxCouponsVC"; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<host::View> _couponsView;
    std::shared_ptr<host::TableView> _tableView;
    std::shared_ptr<host::Button> _boxBtn;
    std::unique_ptr<LayoutConstraint> _left;
    std::vector<std::shared_ptr<PyxCouponsModel>> _dataSource;
};

} // namespace sdk
