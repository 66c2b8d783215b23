#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/kits/DropDownMenuDelegate.h"
#include "sdk/kits/JsonValue.h"
#include "sdk/usercenter/PyxRefreshViewController.h"

namespace host {
class Button;
class Label;
class View;
} // namespace host

namespace sdk {

class DropDownMenu;

// The movements of one of the three currencies (platform coins with isPtb, star coins with
// isStars, vouchers with neither), income or spending by two tabs, a page at a time. Some
// logs narrow the list by source with a drop-down menu whose choice is sent as "screen".
class PyxSuBillVC : public PyxRefreshViewController,
                    public DropDownMenuDataSource,
                    public DropDownMenuDelegate {
public:
    static constexpr const char* kCellNib = "PyxSuBillCell";

    // A row: the reply's dictionary as it came.
    struct Row : PagedRecord {
        explicit Row(JsonValue entry) : dic(std::move(entry)) {}
        JsonValue dic;
    };

    // Set by the opener before the page loads.
    bool isPtb = false;
    bool isStars = false;

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    // Both tabs' action; the selected tab does nothing.
    void doTypeBtnClick(host::Button& sender);

    std::size_t numberOfOptions(DropDownMenu& menu) override;
    double heightForOption(DropDownMenu& menu, std::size_t index) override;
    std::string titleForOption(DropDownMenu& menu, std::size_t index) override;
    void didSelectOption(DropDownMenu& menu, std::size_t index) override;

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;

    host::View& bgView() const { return *_bgView; }
    host::Button& oneBtn() const { return *_oneBtn; }
    host::Button& twoBtn() const { return *_twoBtn; }
    host::View& indicator() const { return *_indicator; }
    host::Button* nowBtn() const { return _nowBtn; }
    host::Label& showL() const { return *_showL; }
    DropDownMenu& menu();
    bool hasMenu() const { return _menu != nullptr; }
    const std::vector<std::string>& menuArr() const { return _menuArr; }
    const std::string& url() const { return _url; }
    std::int64_t flag() const { return _flag; }

    const char* className() const override { return "PyxSuBillVC"; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void buildScene();
    void _initUI();
    JsonValue request(int page) const;

    std::shared_ptr<host::View> _bgView;
    std::shared_ptr<host::Button> _oneBtn;
    std::shared_ptr<host::Button> _twoBtn;
    std::shared_ptr<host::View> _indicator;
    std::shared_ptr<host::Label> _showL;
    host::Button* _nowBtn = nullptr;
    std::shared_ptr<DropDownMenu> _menu;
    std::vector<std::string> _menuArr;
    std::string _url;
    std::int64_t _flag = 0;
};

} // namespace sdk
