#pragma once

#include <memory>
#include <string>

#include "sdk/usercenter/PyxRefreshViewController.h"

namespace host {
class Button;
}

namespace sdk {

// The games that can be booked, a page at a time; "我的预约" in the navigation bar opens
// the player's bookings, which PyxSuMyOrderVC lists with the same rows and loads. Any row
// opens the box app's web address: the booking itself is done there, never by a request.
class PyxSuOrderVC : public PyxRefreshViewController {
public:
    static constexpr const char* kListPath = "Sdkhome/bookinglist";
    static constexpr const char* kCellNib = "PyxSuOrderCell";

    PyxSuOrderVC() : PyxSuOrderVC(kListPath, "游戏预约") {}

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    // Pushes a fresh page of the player's bookings.
    void goToMyOrderVc();
    // The "我的预约" button (this page only), built on first use.
    host::Button& navBtn();

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;
    void didSelectRow(host::TableView& table, std::size_t row) override;

    const std::string& listPath() const { return _listPath; }

    const char* className() const override { return "PyxSuOrderVC"; }

protected:
    // The bookings page shares the loads and rows under its own path and title.
    PyxSuOrderVC(std::string listPath, std::string pageTitle)
        : _listPath(std::move(listPath)), _pageTitle(std::move(pageTitle)) {}
    virtual bool hasMyOrdersButton() const { return true; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    std::string _listPath;
    std::string _pageTitle;
    std::shared_ptr<host::Button> _navBtn;
};

} // namespace sdk
