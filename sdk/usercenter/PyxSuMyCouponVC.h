#pragma once

#include <memory>
#include <string>

#include "sdk/kits/JsonValue.h"
#include "sdk/usercenter/PyxRefreshViewController.h"

namespace host {
class Button;
}

namespace sdk {

// My coupons, a page at a time under two segments: usable ("可用", status "1") and not
// usable ("不可用", status "0"). The selected segment is its disabled button.
class PyxSuMyCouponVC : public PyxRefreshViewController {
public:
    static constexpr const char* kListPath = "Sdkhome/mycoupon";
    static constexpr const char* kCellNib = "PyxSuMyCouponCell";

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    void btnClick(host::Button& sender);

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;

    // The segment bar, built on first use.
    host::View& topView();
    host::View* indicator() const { return _indicator; }
    host::Button* nowBtn() const { return _nowBtn; }
    const std::string& status() const { return _status; }

    const char* className() const override { return "PyxSuMyCouponVC"; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void _initUI();
    JsonValue request(int page) const;

    std::shared_ptr<host::View> _topView;
    host::View* _indicator = nullptr;
    host::Button* _nowBtn = nullptr;
    std::string _status = "1";
};

} // namespace sdk
