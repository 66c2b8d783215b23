#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "sdk/usercenter/PyxRefreshViewController.h"

namespace host {
class Button;
}

namespace sdk {

class PyxSuCouponModel;

// The coupon centre: this game's coupons in one piece ("Sdkdetail/couponlists"). A tap on a
// row claims that coupon, whose row then collapses; a button claims them all; another opens
// the box app's address; "我的抵扣券" pushes my coupons.
class PyxSuCouponVC : public PyxRefreshViewController {
public:
    static constexpr const char* kListPath = "Sdkdetail/couponlists";
    static constexpr const char* kClaimPath = "Sdkdetail/getcoupon";
    static constexpr const char* kClaimAllPath = "Sdkdetail/getcouponall";
    static constexpr const char* kCellNib = "PyxSuCouponCell";

    void tableViewDidTriggerHeaderRefresh() override;
    void getAllCoupons();
    void goToBox();
    void goToMyCouponVC();
    host::Button& navBtn();

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;
    std::optional<double> heightForRow(host::TableView& table, std::size_t row) override;
    void didSelectRow(host::TableView& table, std::size_t row) override;

    const char* className() const override { return "PyxSuCouponVC"; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void buildScene();
    void _initUI();
    void claim(const std::shared_ptr<PyxSuCouponModel>& model);
    void claimAnswered(const std::shared_ptr<PyxSuCouponModel>& model);
    // The table's top and the space kept under it: larger beside a home indicator.
    static double tableY();
    static double bottomReserve();

    std::shared_ptr<host::Button> _navBtn;
    std::shared_ptr<host::View> _headView;
    std::shared_ptr<host::Button> _allBtn;
    std::shared_ptr<host::Button> _boxBtn;
    // The coupons whose claim is under way.
    std::vector<std::shared_ptr<PyxSuCouponModel>> _claiming;
};

} // namespace sdk
