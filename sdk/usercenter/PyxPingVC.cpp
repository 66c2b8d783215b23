/*
 * Lists a game's comments under a banner and a sort menu, with a bar at the bottom for writing a
 * new one. The sort order lives in _flag: the menu writes it, and both page requests send it as
 * "px", so choosing an option simply loads page 1 again. Replies are handled by the base page,
 * which keeps the rows and page numbers that the table callbacks here read. Tapping a row hands
 * its record to a PyxPingTwoVC, and tapping the banner opens the rules as a web page.
 */
#include "sdk/usercenter/PyxPingVC.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/DropDownMenu.h"
#include "sdk/ui/DovMessage.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/usercenter/PyxPingCell.h"
#include "sdk/usercenter/PyxPingModel.h"
#include "sdk/usercenter/PyxPingTwoVC.h"
#include "sdk/usercenter/PyxSuWebVC.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/device/Screen.h"
#include "host/device/SystemLog.h"
#include "host/ui/GestureRecognizer.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"

namespace sdk {

namespace {

const host::Color kDarkGrey = host::Color::grey(1.0 / 3.0);

// The flag goes out unchanged as "px", so it has to be a value the server knows as an order. Store
// values that are absent are left out of the request.
JsonValue commentsRequest(long flag, int page) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto app = store.appID())
        request.set("appid", *app);
    if (auto game = store.gameID())
        request.set("gid", *game);
    if (auto name = store.userName())
        request.set("username", *name);
    if (auto channel = store.chanelid())
        request.set("cpsId", *channel);
    request.set("px", static_cast<int64_t>(flag));
    request.set(PyxRefreshViewController::kPageCode, page);
    return request;
}

std::vector<std::shared_ptr<PagedRecord>> commentsOf(const JsonValue& list) {
    std::vector<std::shared_ptr<PagedRecord>> records;
    for (const JsonValue& entry : list.array())
        records.push_back(std::make_shared<PyxPingModel>(entry));
    return records;
}

} // namespace

// The bar and the menu point back at this page without owning it, and the view tree may hold them
// longer than the page lives. The members are tested directly, since the accessors would create
// what is missing in the middle of destruction.
PyxPingVC::~PyxPingVC() {
    if (_inputView)
        _inputView->setDelegate(nullptr);
    if (_menu) {
        _menu->setDataSource(nullptr);
        _menu->setDelegate(nullptr);
    }
}

// The base goes first: it adds the table and resets the header and footer flags to false, which
// would undo a setShowRefreshHeader(true) made earlier.
void PyxPingVC::viewDidLoad() {
    PyxRefreshViewController::viewDidLoad();
    _initUI();
}

void PyxPingVC::_initUI() {
    UserCenterLayouts::registerAll();
    view().setBackgroundColor(host::Color::clear());
    view().addSubview(std::static_pointer_cast<host::View>(picView().shared_from_this()));
    // 1 is the index of "按热度" in the array below and matches the title menu() starts with. It has
    // to be set before the first request further down, which sends it.
    _flag = 1;
    // The position is the meaning: didSelectOption sends the index as "px", so 0 must stay by time
    // and 1 by popularity. Filled before topView() builds the menu that asks for these titles.
    _menuArr = {"按时间", "按热度"};
    view().addSubview(std::static_pointer_cast<host::View>(topView().shared_from_this()));
    tableView().registerNib(kCellNib, kCellNib);
    tableView().setBackgroundColor(host::Color::clear());
    setShowRefreshHeader(true);
    tableViewDidTriggerHeaderRefresh();
    // Last, so the bar lies above the table.
    view().addSubview(std::static_pointer_cast<host::View>(inputView().shared_from_this()));
}

PyxInputView& PyxPingVC::inputView() {
    if (!_inputView) {
        _inputView = PyxInputView::create();
        _inputView->setDelegate(this);
    }
    return *_inputView;
}

host::ImageView& PyxPingVC::picView() {
    if (!_picView) {
        _picView = std::make_shared<host::ImageView>();
        _picView->setImage(ImagePyxColor::sdkImageNamed("pyx_tab_ping_topPic.png"));
        _picView->setContentMode(host::ContentMode::ScaleAspectFit);
        _picView->setUserInteractionEnabled(true);
        _picView->setAccessibilityIdentifier("picView");
        _picView->addGestureRecognizer(
            std::make_shared<host::TapGestureRecognizer>([weak = weak_from_this()](host::GestureRecognizer&) {
                if (auto page = std::static_pointer_cast<PyxPingVC>(weak.lock()))
                    page->goToRoleVC();
            }));
    }
    return *_picView;
}

// Building the strip also builds the menu inside it. The menu's frame is relative to this strip,
// which is why layoutPage moves the strip alone.
host::View& PyxPingVC::topView() {
    if (!_topView) {
        _topView = std::make_shared<host::View>(host::Rect(0, 0, view().bounds().width, 30));
        auto heading = std::make_shared<host::Label>(host::Rect(16, 0, 100, 30));
        heading->setText("游戏点评");
        heading->setTextAlignment(host::TextAlign::Left);
        heading->setTextColor(host::Color::black());
        heading->setFont(host::Font::system(15, host::FontWeight::Medium));
        _topView->addSubview(heading);
        _topView->addSubview(std::static_pointer_cast<host::View>(menu().shared_from_this()));
    }
    return *_topView;
}

DropDownMenu& PyxPingVC::menu() {
    if (!_menu) {
        _menu = std::make_shared<DropDownMenu>(
            host::Rect(host::Screen::main().boundsWidth() - 80 - 16, 0, 80, 30));
        _menu->setDataSource(this);
        _menu->setDelegate(this);
        _menu->setBackgroundColor(host::Color::clear());
        // Shown until the user picks something, so it has to name the order that _initUI puts in
        // _flag.
        _menu->setTitle("按热度");
        _menu->titleLabel().setFont(host::Font::boldSystem(12));
        _menu->titleLabel().setTextColor(kDarkGrey);
        _menu->titleLabel().setTextAlignment(host::TextAlign::Left);
        _menu->setTitleEdgeInsets({0, 15, 0, 0});
        _menu->setRotateIcon(ImagePyxColor::sdkImageNamed("pyx_tab_autoArrow.png"));
        _menu->setRotateIconSize({15, 15});
        _menu->setOptionsFont(host::Font::system(12));
        _menu->setOptionsTextColor(kDarkGrey);
        _menu->setOptionsTextAlignment(host::TextAlign::Center);
        _menu->setOptionsBackgroundColor(host::Color::rgb(240, 240, 240));
        _menu->setSeparatorColor(host::Color::white());
        _menu->setOptionIconSize({1, 1});
    }
    return *_menu;
}

void PyxPingVC::viewDidAppear(bool animated) {
    PyxRefreshViewController::viewDidAppear(animated);
    layoutPage();
}

void PyxPingVC::viewDidLayoutSubviews() {
    PyxRefreshViewController::viewDidLayoutSubviews();
    // The container shows this page by adding its view, which brings no appearance: lay out
    // here too, leaving the bar where the keyboard put it while it is edited.
    if (inputView().keepsPreModeTextViewWillEdited())
        layoutPage();
}

// In a view 600 high with a bar of 50, the bar starts at 550, the banner covers 0 to 44, the strip
// 54 to 84, and the table the 466 from 84 to the bar. While the bar is edited its frame is left
// alone and the table ends at wherever it is now.
void PyxPingVC::layoutPage() {
    const host::Rect b = view().bounds();
    const double h = inputView().heightThatFits();
    if (inputView().keepsPreModeTextViewWillEdited())
        inputView().setFrame({0, b.height - h, b.width, h});
    picView().setFrame({0, 0, b.width, 44});
    topView().setFrame({0, 44 + 10, b.width, 30});
    const double top = topView().frame().y + topView().frame().height;
    tableView().setFrame({0, top, b.width, inputView().frame().y - top});
}

void PyxPingVC::tableViewDidTriggerHeaderRefresh() {
    requestFirstPageUnderC(kListPath, commentsRequest(_flag, 1), commentsOf);
}

void PyxPingVC::tableViewDidTriggerFooterRefresh() {
    // The current _flag goes along with the page number, because page 3 by time and page 3 by
    // popularity hold different rows.
    requestNextPage(kListPath, commentsRequest(_flag, beginNextPage()), listsUnderC(commentsOf));
}

void PyxPingVC::inputViewDidClickSendButton(PyxInputView& bar) {
    // The text is taken before the bar is emptied, and the bar is emptied without waiting for the
    // server's answer.
    const std::string text = bar.plainText();
    host::SystemLog::write(("输出 = " + text).c_str());
    bar.clearText();
    doCommitWithText(text);
}

// PyxPingTwoVC posts to the same path with a "pid"; leaving it out here is what makes this a new
// comment instead of a reply. The list is not reloaded afterwards, so the comment can appear with
// the next first-page load at the earliest.
void PyxPingVC::doCommitWithText(const std::string& text) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto game = store.gameID())
        request.set("gid", *game);
    if (auto name = store.userName())
        request.set("username", *name);
    if (auto app = store.appID())
        request.set("appid", *app);
    request.set("content", text);
    if (auto channel = store.chanelid())
        request.set("cpsId", *channel);
    auto page = std::static_pointer_cast<PyxPingVC>(shared_from_this());
    DovSdpNetTool::sharedTool().PostWithURLString(
        kCommitPath, request,
        [page](const JsonValue& reply) { DovMessage::showMessage(reply["b"].textOrNumber(), &page->view()); },
        [page](const NetError&) { DovMessage::showMessage(std::string("服务器错误"), &page->view()); });
}

void PyxPingVC::goToRoleVC() {
    // The two parts are joined as they are and kRulesPath has no leading slash, so the base URL
    // has to end with one.
    PyxSuWebVC::pushOnto(*this, kRulesName, AccountServer::baseURL() + kRulesPath);
}

std::size_t PyxPingVC::numberOfRows(host::TableView&) {
    return dataSource().size();
}

std::shared_ptr<host::TableViewCell> PyxPingVC::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxPingCell>(table.dequeueReusableCell(kCellNib));
    if (cell && row < dataSource().size()) {
        cell->setModel(std::static_pointer_cast<PyxPingModel>(dataSource()[row]));
        cell->myVC = std::static_pointer_cast<host::ViewController>(shared_from_this());
    }
    return cell;
}

// Measured from the same record cellForRow shows and at the table's current width. A row past the
// end gets no height of its own.
std::optional<double> PyxPingVC::heightForRow(host::TableView& table, std::size_t row) {
    if (row >= dataSource().size())
        return std::nullopt;
    return PyxPingCell::heightFor(static_cast<PyxPingModel&>(*dataSource()[row]), table.bounds().width);
}

void PyxPingVC::didSelectRow(host::TableView&, std::size_t row) {
    if (row >= dataSource().size())
        return;
    auto replies = std::make_shared<PyxPingTwoVC>();
    // The record itself is shared, not copied, so both pages work on one object. It is set before
    // the push because the reply page reads its Id while loading.
    replies->setHeadModel(std::static_pointer_cast<PyxPingModel>(dataSource()[row]));
    UserCenterLayouts::pushPage(*this, replies);
}

std::size_t PyxPingVC::numberOfOptions(DropDownMenu&) {
    return _menuArr.size();
}

double PyxPingVC::heightForOption(DropDownMenu&, std::size_t) {
    return 30;
}

std::string PyxPingVC::titleForOption(DropDownMenu&, std::size_t index) {
    return index < _menuArr.size() ? _menuArr[index] : std::string();
}

// The old rows stay on screen until the first page in the new order is accepted and replaces them.
void PyxPingVC::didSelectOption(DropDownMenu&, std::size_t index) {
    _flag = static_cast<long>(index);
    tableViewDidTriggerHeaderRefresh();
}

} // namespace sdk
