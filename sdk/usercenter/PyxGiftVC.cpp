/*
 * Shows gift packs as one scrolling card: a row of type buttons above a table that does not scroll
 * itself. loadView builds the views, then viewDidLoad marks the first type as current and sends
 * the first request. A tap on another type, or a cell's doRefrsh, leads back to loadData, whose
 * reply goes to showList. That stores the rows, puts the table's height in _tableViewH and reloads
 * the table; the layout pass reads the height to size the card and the scroll content.
 */
#include "sdk/usercenter/PyxGiftVC.h"

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/ShareVale.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/DovMessage.h"
#include "sdk/ui/ViewExtension.h"
#include "sdk/usercenter/PyxGiftCell.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/ScrollView.h"
#include "host/ui/TableView.h"

namespace sdk {

namespace {

constexpr double kGiftMargin = 16.0;
constexpr double kTypeRowHeight = 52.0;
// The order matters: titles get tags 11, 12 and 13 in turn, and loadData sends the tag less 10, so
// these three ask for "lx" 1, 2 and 3.
const char* const kGiftTypes[] = {"普通礼包", "特权礼包", "充值礼包"};

} // namespace

void PyxGiftVC::loadView() {
    auto root = std::make_shared<host::View>(host::Rect(0, 0, 375, 476));
    _scroll = std::make_shared<host::ScrollView>(root->bounds());
    _scroll->setShowsVerticalScrollIndicator(false);
    _scroll->setAlwaysBounceVertical(true);
    root->addSubview(_scroll);
    _giftView = std::make_shared<host::View>(host::Rect(kGiftMargin, 0, 343, kTypeRowHeight));
    _giftView->setBackgroundColor(host::Color::white());
    _giftView->setAccessibilityIdentifier("giftView");
    _btnsView = std::make_shared<host::View>(host::Rect(0, 0, 343, kTypeRowHeight));
    _btnsView->setAccessibilityIdentifier("btnsView");
    // The page owns the buttons, so a strong pointer in their handlers would form a cycle and keep
    // the page alive.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    int tag = kFirstTypeTag;
    for (const char* title : kGiftTypes) {
        auto button = std::make_shared<host::Button>(host::Rect(0, 12, 88, 28));
        button->setTag(tag);
        button->setTitle(title);
        button->setTitleColor(ColorXTExtention::colorWithHexString("#333333"));
        button->setTitleColor(host::Color::white(), host::kControlStateSelected);
        button->titleLabel().setFont(host::Font::system(14));
        button->layer().setCornerRadius(14);
        button->setClipsToBounds(true);
        button->setAccessibilityIdentifier("type_" + std::to_string(tag - 10));
        button->addTarget(host::kControlEventTouchUpInside, [weak](host::Control& sender) {
            if (auto page = std::static_pointer_cast<PyxGiftVC>(weak.lock()))
                page->doBtnClick(static_cast<host::Button&>(sender));
        });
        if (!_oneBtn) {
            // The first type starts selected.
            _oneBtn = button;
            button->setSelected(true);
            button->setBackgroundColor(ColorXTExtention::colorWithHexString("#6137E7"));
        }
        _btnsView->addSubview(button);
        ++tag;
    }
    // The height starts at 0 and comes from _tableViewH once a list has arrived.
    _tableView = std::make_shared<host::TableView>(host::Rect(0, kTypeRowHeight, 343, 0));
    _tableView->setScrollEnabled(false);
    _tableView->setAccessibilityIdentifier("tableView");
    _giftView->addSubview(_btnsView);
    _giftView->addSubview(_tableView);
    _scroll->addSubview(_giftView);
    _tableViewH = std::make_unique<LayoutConstraint>(0, root);
    setView(root);
}

void PyxGiftVC::viewDidLoad() {
    host::ViewController::viewDidLoad();
    _initUI();
}

void PyxGiftVC::_initUI() {
    UserCenterLayouts::registerAll();
    view().setBackgroundColor(host::Color::clear());
    // Must come before loadData, which reads the type from the current button's tag.
    _nowBtn = _oneBtn;
    _tableView->registerNib(kCellNib, kCellNib);
    _tableView->setRowHeight(PyxGiftCell::kRowHeight);
    _tableView->setDataSource(this);
    loadData();
}

void PyxGiftVC::viewWillLayoutSubviews() {
    host::ViewController::viewWillLayoutSubviews();
    const host::Rect bounds = view().bounds();
    const double width = bounds.width - 2 * kGiftMargin;
    _scroll->setFrame({0, 0, bounds.width, bounds.height});
    const auto& buttons = _btnsView->subviews();
    // With bounds 375 wide, width is 343 and three buttons give a step of about 114.3; each
    // 88-point button is centred in its step, so the first starts near x 13.2. The empty case
    // avoids a division by zero.
    const double step = buttons.empty() ? 0 : width / buttons.size();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setFrame({i * step + (step - 88) / 2, 12, 88, 28});
    _btnsView->setFrame({0, 0, width, kTypeRowHeight});
    // Three rows give a table height of 360, a card height of 52 + 360 = 412 and a content height
    // of 428.
    const double tableHeight = _tableViewH->constant();
    _tableView->setFrame({0, kTypeRowHeight, width, tableHeight});
    _giftView->setFrame({kGiftMargin, 0, width, kTypeRowHeight + tableHeight});
    _scroll->setContentSize({bounds.width, _giftView->frame().height + 16});
    ViewExtension::setShadowWithRadius(*_giftView, 10);
}

// Moves the selected look from the old button to the new one, then requests the new type. A tap on
// the current button returns before any request.
void PyxGiftVC::doBtnClick(host::Button& sender) {
    auto current = _nowBtn.lock();
    if (current.get() == &sender)
        return;
    sender.setBackgroundColor(ColorXTExtention::colorWithHexString("#6137E7"));
    sender.setSelected(true);
    if (current) {
        current->setBackgroundColor(host::Color::clear());
        current->setSelected(false);
    }
    // Set before loadData so that the request carries the new type.
    _nowBtn = std::static_pointer_cast<host::Button>(sender.shared_from_this());
    loadData();
}

// Requests the list for the current type. Values the store does not have are left out of the
// request. The rows on screen stay until showList accepts a reply.
void PyxGiftVC::loadData() {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto app = store.appID())
        request.set("appid", *app);
    if (auto game = store.gameID())
        request.set("gid", *game);
    if (auto name = store.userName())
        request.set("username", *name);
    auto selected = _nowBtn.lock();
    request.set("lx", (selected ? selected->tag() : kFirstTypeTag) - 10);
    // The reply may come after the page is gone; the weak pointer then fails to lock and the reply
    // is dropped.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    DovSdpNetTool::sharedTool().PostWithURLString(
        kListPath, request,
        [weak](const JsonValue& reply) {
            if (auto page = std::static_pointer_cast<PyxGiftVC>(weak.lock()))
                page->showList(reply);
        },
        [weak](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxGiftVC>(weak.lock()))
                DovMessage::showMessage(std::string("服务器错误"), &page->view());
        });
}

void PyxGiftVC::showList(const JsonValue& reply) {
    // Only a list replaces the rows: an error reply is a dictionary.
    if (!reply.isArray()) {
        DovMessage::showMessage(std::string("服务器错误"), &view());
        return;
    }
    // The rows are stored before the reload, because numberOfRows and cellForRow read _dataSource.
    _dataSource = reply.array();
    _tableViewH->setConstant(PyxGiftCell::kRowHeight * _dataSource.size());
    _tableView->reloadData();
}

std::size_t PyxGiftVC::numberOfRows(host::TableView&) {
    return _dataSource.size();
}

// Returns null if the table gives no cell of this class. A row past the end of _dataSource returns
// the cell without setting its pack.
std::shared_ptr<host::TableViewCell> PyxGiftVC::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxGiftCell>(table.dequeueReusableCell(kCellNib));
    if (!cell || row >= _dataSource.size())
        return cell;
    cell->setDic(_dataSource[row]);
    // The callback is stored in a cell, so it holds the page weakly, and it is set again for each
    // row served.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    cell->doRefrsh = [weak] {
        if (auto page = std::static_pointer_cast<PyxGiftVC>(weak.lock()))
            page->loadData();
    };
    return cell;
}

} // namespace sdk
