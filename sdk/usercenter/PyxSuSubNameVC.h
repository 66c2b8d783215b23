#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/TableViewDelegate.h"
#include "host/ui/ViewController.h"

namespace host {
class Button;
class ImageView;
class Label;
class TableView;
} // namespace host

namespace sdk {

class PyxSuSubNameModel;

// The user centre's sub-account page: the account's sub-accounts for this game with role,
// level and server on demand, adding one ("login/addxiaohao") and renaming one
// ("Sdkhome/editxiaohao"). Names are 1 to 8 UTF-16 units.
class PyxSuSubNameVC : public host::ViewController,
                       public host::TableViewDataSource,
                       public host::TableViewDelegate {
public:
    static constexpr const char* kStoryboard = "PyxSuTabBarVC";
    static constexpr const char* kListPath = "Sdkhome/myxiaohao";
    static constexpr const char* kAddPath = "login/addxiaohao";
    static constexpr const char* kRenamePath = "Sdkhome/editxiaohao";
    static constexpr const char* kCellNib = "PyxSuSuNameCell";
    static constexpr const char* kBadName = "请输入有效字符";
    static constexpr std::size_t kMaxName = 8;

    // The header sits below the navigation bar by the phone's height.
    PyxSuSubNameVC() { setExtendsUnderBars(true); }

    std::string iconUrl;
    std::function<void()> logoutBlock;

    void loadData();
    void addSubName();
    void addSubNameWithName(const std::string& name);
    void showEditSubnameAlterWithModel(const std::shared_ptr<PyxSuSubNameModel>& model);
    void doEditSubNameWithModel(const std::shared_ptr<PyxSuSubNameModel>& model, const std::string& nickname);
    void doLogout();

    const std::vector<std::shared_ptr<PyxSuSubNameModel>>& dataSource() const { return _dataSource; }
    host::TableView* tableView() const { return _tableView.get(); }
    host::Label* nameL() const { return _nameL.get(); }

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;
    std::optional<double> heightForRow(host::TableView& table, std::size_t row) override;
    void didSelectRow(host::TableView& table, std::size_t row) override;

    const char* className() const override { return "PyxSuSubNameVC"; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void _initUI();
    // A one-field dialog; `confirmed` gets a name of valid length.
    void nameDialog(const std::string& title, std::function<void(const std::string&)> confirmed);

    std::shared_ptr<host::View> _header;
    std::shared_ptr<host::ImageView> _iconView;
    std::shared_ptr<host::Label> _nameL;
    std::shared_ptr<host::TableView> _tableView;
    std::shared_ptr<host::Button> _addBtn;
    std::shared_ptr<host::Button> _logoutBtn;
    std::vector<std::shared_ptr<PyxSuSubNameModel>> _dataSource;
};

} // namespace sdk
