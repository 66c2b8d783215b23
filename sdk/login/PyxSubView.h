#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/TableViewDelegate.h"
#include "host/ui/View.h"

namespace host {
class Button;
class ImageView;
class Label;
class TableView;
class ViewController;
} // namespace host

namespace sdk {

class JsonValue;
class PyxSubViewModel;

// The sub-account chooser on the login card: the account's name and picture and its
// sub-accounts; a chosen row is logged with the server and handed to `loginBlock`. Rows
// can be added; a refused choice or the back button empties the list and leaves the card.
class PyxSubView : public host::View, public host::TableViewDataSource, public host::TableViewDelegate {
public:
    using Model = std::shared_ptr<PyxSubViewModel>;
    using LoginBlock = std::function<void(const Model& chosen)>;

    explicit PyxSubView(host::Rect frame);

    // Builds the nib's views and outlets.
    void buildNib();
    void awakeFromNib();

    // Shows the session's user name and asks for the list ("login/xiaohao").
    void loadData();
    // The add dialog.
    void addSub(host::Button& button);
    // Sends "login/addxiaohao" with the name.
    void addSubNameWithName(const std::string& name);
    // Logs the choice ("Index/adddllog") and hands the record on when accepted.
    void checkLoginDataWithModel(const Model& model);
    // "提示" with the message; its "确定" runs doLogout.
    void showAlterWithTitle(const std::string& message);
    // Empties the list and leaves the card.
    void doLogout();

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;
    void didSelectRow(host::TableView& table, std::size_t row) override;

    const std::vector<Model>& dataSource() const { return _dataSource; }
    void setDataSource(std::vector<Model> rows);
    host::TableView* tableView() const { return _tableView; }
    host::Label* nameL() const { return _nameL; }
    host::ImageView* iconView() const { return _iconView; }

    // Presents the alerts; not owned.
    host::ViewController* myVC = nullptr;
    LoginBlock loginBlock;

    const char* className() const override { return "PyxSubView"; }

    static constexpr const char* kListPath = "login/xiaohao";
    static constexpr const char* kAddPath = "login/addxiaohao";
    static constexpr const char* kChoosePath = "Index/adddllog";
    static constexpr const char* kCellNib = "PyxSubViewCell";
    static constexpr const char* kNoPicture = "pyx_noPic.png";
    static constexpr const char* kAddTitle = "添加新小号";
    static constexpr const char* kAddPlaceholder = "名称不能超过8个字符";
    static constexpr const char* kBadName = "请输入有效字符";
    static constexpr const char* kAlertTitle = "提示";
    static constexpr const char* kServerError = "服务器错误";
    static constexpr std::size_t kMaxName = 8;

private:
    void _initUI();
    // The five fields every list and add request carries.
    static void addAccountFields(JsonValue& request);
    void showNoPicture();
    // The list did not come: the player is told, the rows shown stay.
    void listFailed(const std::string& why);

    host::TableView* _tableView = nullptr;
    host::Label* _nameL = nullptr;
    host::ImageView* _iconView = nullptr;
    std::vector<Model> _dataSource;
};

} // namespace sdk
