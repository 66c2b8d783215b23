/*
 * Builds the welfare page in code as three stacked panels, fills them from one server reply and
 * places them by hand. The load step makes the views and four layout values; the setup step then
 * styles them, makes the page the table's data source and sends the request. An accepted reply
 * becomes label texts, table rows and new layout values, and the layout pass reads those values to
 * stack the panels from the top down. The two toggle buttons work through the same values: a tap
 * flips the button and stores another height. Callbacks hold the page weakly, so a tap or reply
 * that comes after the page is gone does nothing.
 */
#include "sdk/usercenter/PyxWelfareVC.h"

#include <cmath>

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/ShareVale.h"
#include "sdk/core/URLEncode.h"
#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/DovMessage.h"
#include "sdk/ui/PyxShowLabel.h"
#include "sdk/ui/ViewExtension.h"
#include "sdk/usercenter/PyxWelfareVipCell.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/ScrollView.h"
#include "host/ui/TabBarController.h"
#include "host/ui/TableView.h"
#include "host/ui/TextLayout.h"

namespace sdk {

namespace {

// The panels' margins and the height of their title rows.
constexpr double kWelfareMargin = 16.0;
constexpr double kPanelTitle = 44.0;
// Room under the table and the text for their buttons.
constexpr double kToggleRoom = 44.0;

// The frame is a starting size: 343 is a 375-point screen less two margins of 16, and
// viewWillLayoutSubviews replaces it. The title label is owned by the panel alone, so a title
// cannot be changed later through the page.
std::shared_ptr<host::View> welfarePanel(const char* identifier, const char* title) {
    auto panel = std::make_shared<host::View>(host::Rect(kWelfareMargin, 0, 343, 100));
    panel->setBackgroundColor(host::Color::white());
    panel->setAccessibilityIdentifier(identifier);
    auto label =
        PayLayouts::label({16, 12, 200, 22}, title, 16, ColorXTExtention::colorWithHexString("#333333"));
    label->setFont(host::Font::system(16, host::FontWeight::Semibold));
    panel->addSubview(label);
    return panel;
}

// The selected state means "shown whole": the button then offers to fold, and unselected it offers
// to unfold. Both click handlers and showReply rely on that meaning.
std::shared_ptr<host::Button> welfareToggle(const char* identifier) {
    auto button = std::make_shared<host::Button>(host::Rect(0, 0, 88, 28));
    button->setTitle("展开全部");
    button->setTitle("收起", host::kControlStateSelected);
    button->setTitleColor(ColorXTExtention::colorWithHexString("#4816CA"));
    button->titleLabel().setFont(host::Font::system(13));
    button->setAccessibilityIdentifier(identifier);
    return button;
}

} // namespace

void PyxWelfareVC::loadView() {
    auto root = std::make_shared<host::View>(host::Rect(0, 0, 375, 476));
    _scroll = std::make_shared<host::ScrollView>(root->bounds());
    _scroll->setShowsVerticalScrollIndicator(false);
    _scroll->setAlwaysBounceVertical(true);
    root->addSubview(_scroll);

    _fanliView = welfarePanel("fanliView", "充值返利");
    _fanliL = PayLayouts::label({16, kPanelTitle, 311, 40}, "", 14,
                                ColorXTExtention::colorWithHexString("#666666"), "fanliL");
    // Unlike the other two panels this one does not grow with its text: two lines share a fixed
    // height of 40.
    _fanliL->setNumberOfLines(2);
    _fanliBtn = std::make_shared<host::Button>(host::Rect(239, 10, 88, 26));
    _fanliBtn->setTitle("申请返利");
    _fanliBtn->setTitleColor(ColorXTExtention::colorWithHexString("#4816CA"));
    _fanliBtn->titleLabel().setFont(host::Font::system(13));
    _fanliBtn->layer().setBorderWidth(1);
    _fanliBtn->layer().setCornerRadius(13);
    _fanliBtn->setAccessibilityIdentifier("fanliBtn");
    _fanliView->addSubview(_fanliL);
    _fanliView->addSubview(_fanliBtn);

    _vipView = welfarePanel("vipView", "VIP福利");
    _tableView = std::make_shared<host::TableView>(host::Rect(16, kPanelTitle, 311, 0));
    // The table is made as tall as the rows it should show and the page's scroll view does the
    // moving, so the table must not scroll by itself.
    _tableView->setScrollEnabled(false);
    _tableView->setAccessibilityIdentifier("tableView");
    _vipBtn = welfareToggle("vipBtn");
    _vipView->addSubview(_tableView);
    _vipView->addSubview(_vipBtn);

    _fuliView = welfarePanel("fuliView", "福利说明");
    _fuliL = std::make_shared<PyxShowLabel>();
    _fuliL->setFrame({16, kPanelTitle, 311, 0});
    _fuliL->setFont(host::Font::system(14));
    _fuliL->setTextColor(ColorXTExtention::colorWithHexString("#666666"));
    // When folded, the label's frame is shorter than its text; clipping keeps the lower lines from
    // being drawn over the button and past the panel.
    _fuliL->setClipsToBounds(true);
    _fuliL->setAccessibilityIdentifier("fuliL");
    _fuliBtn = welfareToggle("fuliBtn");
    _fuliView->addSubview(_fuliL);
    _fuliView->addSubview(_fuliBtn);

    for (const auto& panel : {_fanliView, _vipView, _fuliView})
        _scroll->addSubview(panel);
    // The heights start at 0, so until a reply arrives the VIP and welfare panels hold a title row
    // and the room for their button.
    _tableViewH = std::make_unique<LayoutConstraint>(0, root);
    _tableViewBottom = std::make_unique<LayoutConstraint>(kToggleRoom, root);
    _fuliH = std::make_unique<LayoutConstraint>(0, root);
    _fuliBottom = std::make_unique<LayoutConstraint>(kToggleRoom, root);

    // The page owns the buttons and the buttons own these handlers, so a strong pointer here would
    // be a cycle that keeps the page alive for good.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    auto page = [weak] { return std::static_pointer_cast<PyxWelfareVC>(weak.lock()); };
    _fanliBtn->addTarget(host::kControlEventTouchUpInside, [page](host::Control&) {
        if (auto self = page())
            self->doFanliBtnClick();
    });
    _vipBtn->addTarget(host::kControlEventTouchUpInside, [page](host::Control& sender) {
        if (auto self = page())
            self->doVipBtnClick(static_cast<host::Button&>(sender));
    });
    _fuliBtn->addTarget(host::kControlEventTouchUpInside, [page](host::Control& sender) {
        if (auto self = page())
            self->showFuliOrClose(static_cast<host::Button&>(sender));
    });
    setView(root);
}

void PyxWelfareVC::viewDidLoad() {
    host::ViewController::viewDidLoad();
    _initUI();
}

void PyxWelfareVC::_initUI() {
    UserCenterLayouts::registerAll();
    view().setBackgroundColor(host::Color::clear());
    _fanliBtn->layer().setBorderColor(ColorXTExtention::colorWithHexString("#4816CA"));
    _vipView->layer().setBorderColor(ColorXTExtention::colorWithHexString("#F08726"));
    _vipView->layer().setBorderWidth(1);
    _tableView->registerNib(kCellNib, kCellNib);
    // showReply and doVipBtnClick multiply this same height by the row count to size the table;
    // with another value here rows would be cut off or leave a gap.
    _tableView->setRowHeight(PyxWelfareVipCell::kRowHeight);
    _tableView->setDataSource(this);
    loadData();
}

// Turns the stored heights into frames, from the top panel down, as each panel's y depends on the
// height of the one above. At a width of 375 the panels are 343 wide and their content 311.
void PyxWelfareVC::viewWillLayoutSubviews() {
    host::ViewController::viewWillLayoutSubviews();
    const host::Rect bounds = view().bounds();
    const double panelWidth = bounds.width - 2 * kWelfareMargin;
    const double inner = panelWidth - 32;
    _scroll->setFrame({0, 0, bounds.width, bounds.height});

    _fanliView->setFrame({kWelfareMargin, 0, panelWidth, kPanelTitle + 40 + 16});
    _fanliL->setFrame({16, kPanelTitle, inner, 40});
    _fanliBtn->setFrame({panelWidth - 16 - 88, 10, 88, 26});

    const double tableHeight = _tableViewH->constant();
    _tableView->setFrame({16, kPanelTitle, inner, tableHeight});
    _vipBtn->setFrame({(panelWidth - 88) / 2, kPanelTitle + tableHeight + 8, 88, 28});
    // The rebate panel is 44 + 40 + 16 = 100 high, so the VIP panel starts at 112. With five rows
    // and the button its height is 44 + 220 + 44 + 16 = 324, which puts the welfare panel at 448.
    double y = _fanliView->frame().y + _fanliView->frame().height + 12;
    _vipView->setFrame(
        {kWelfareMargin, y, panelWidth, kPanelTitle + tableHeight + _tableViewBottom->constant() + 16});

    const double textHeight = _fuliH->constant();
    _fuliL->setFrame({16, kPanelTitle, inner, textHeight});
    _fuliBtn->setFrame({(panelWidth - 88) / 2, kPanelTitle + textHeight + 8, 88, 28});
    y += _vipView->frame().height + 12;
    // No 16 is added here as it is for the VIP panel: when the button is hidden, showReply puts
    // that margin into _fuliBottom itself.
    _fuliView->setFrame({kWelfareMargin, y, panelWidth, kPanelTitle + textHeight + _fuliBottom->constant()});
    _scroll->setContentSize({bounds.width, y + _fuliView->frame().height + 16});
    // The shadows follow the panels' new sizes.
    ViewExtension::setShadowWithRadius(*_fanliView, 10);
    // The VIP panel gets no shadow; it is marked off by the border set in _initUI.
    ViewExtension::setShadowWithRadius(*_fuliView, 10);
}

// Values the store does not have are left out of the request rather than sent empty. On a network
// error a message is shown and the page keeps what it had.
void PyxWelfareVC::loadData() {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    if (auto name = store.userName())
        request.set("username", *name);
    if (auto game = store.gameID())
        request.set("gid", *game);
    if (auto channel = store.chanelid())
        request.set("cpsId", *channel);
    if (auto app = store.appID())
        request.set("appid", *app);
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    DovSdpNetTool::sharedTool().PostWithURLString(
        kPath, request,
        [weak](const JsonValue& reply) {
            if (auto page = std::static_pointer_cast<PyxWelfareVC>(weak.lock()))
                page->showReply(reply);
        },
        [weak](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxWelfareVC>(weak.lock()))
                DovMessage::showMessage(std::string("服务器错误"), &page->view());
        });
}

double PyxWelfareVC::foldedFuliHeight() const {
    return std::ceil(3 * host::TextLayout::lineHeight(_fuliL->font()));
}

// An "a" other than 1 is a refusal: the text in "b" is shown and nothing on the page changes.
// Otherwise the texts and rows are replaced first, as the heights and buttons are worked out from
// them.
void PyxWelfareVC::showReply(const JsonValue& reply) {
    if (reply["a"].intValue() != 1) {
        DovMessage::showMessage(reply["b"].textOrNumber(), &view());
        return;
    }
    const JsonValue& c = reply["c"];
    _fanliL->setText(c["fanli"].textOrNumber().value_or(""));

    // The header is an ordinary row with the same keys as the server's entries, so the row count
    // and the cells need no special case. With an empty list it stands alone.
    JsonValue header{JsonValue::Object()};
    header.set("item1", "等级");
    header.set("item2", "充值");
    _dataSource = {header};
    for (const JsonValue& entry : c["vipList"].array())
        _dataSource.push_back(entry);

    // The label measures its rows at its width when the text is set.
    _fuliL->setW(view().bounds().width - 64);
    // The 64 taken off the width is two page margins and two panel insets of 16, which matches the
    // label's width in the layout pass. Trimming comes first so that blank lines at the ends do
    // not count as rows.
    _fuliL->setText(
        URLEncode::trimmedWhitespaceAndNewlineString(c["box_content"].textOrNumber().value_or("")));
    // Three rows fit the folded height exactly, so the button appears from the fourth row on.
    if (_fuliL->rows() >= 4) {
        _fuliH->setConstant(foldedFuliHeight());
        _fuliBtn->setHidden(false);
        _fuliBtn->setSelected(false);
    } else {
        _fuliH->setConstant(_fuliL->maxHeight());
        _fuliBtn->setHidden(true);
        // Without a button the text needs a bottom margin of 16 instead of the 44 kept for the
        // toggle.
        _fuliBottom->setConstant(16);
    }

    const std::size_t rows = _dataSource.size();
    _tableViewH->setConstant(PyxWelfareVipCell::kRowHeight * rows);
    // The count includes the header, so the button appears from three server entries on.
    if (rows >= 4) {
        _vipBtn->setHidden(false);
        _vipBtn->setSelected(true);
    } else {
        // 0 and not 16, because the layout pass adds the VIP panel's bottom margin itself.
        _tableViewBottom->setConstant(0);
        _vipBtn->setHidden(true);
    }
    _tableView->reloadData();
}

// The state is flipped before it is read, so the height goes with the new state. The text starts
// folded and unselected, so the first tap unfolds it.
void PyxWelfareVC::showFuliOrClose(host::Button& sender) {
    sender.setSelected(!sender.isSelected());
    _fuliH->setConstant(sender.isSelected() ? _fuliL->maxHeight() : foldedFuliHeight());
}

// The table starts whole and selected, so the first tap folds it: seven rows go from 308 to 176,
// and the next tap brings 308 back.
void PyxWelfareVC::doVipBtnClick(host::Button& sender) {
    sender.setSelected(!sender.isSelected());
    _tableViewH->setConstant(sender.isSelected() ? PyxWelfareVipCell::kRowHeight * _dataSource.size()
                                                 : kFoldedTableHeight);
}

// The index counts from 0, so this is the fifth tab. Outside a tab bar controller the tap does
// nothing.
void PyxWelfareVC::doFanliBtnClick() {
    // The customer-service tab.
    if (host::TabBarController* tabs = tabBarController())
        tabs->setSelectedIndex(4);
}

std::size_t PyxWelfareVC::numberOfRows(host::TableView&) {
    return _dataSource.size();
}

std::shared_ptr<host::TableViewCell> PyxWelfareVC::cellForRow(host::TableView& table, std::size_t row) {
    auto cell = std::dynamic_pointer_cast<PyxWelfareVipCell>(table.dequeueReusableCell(kCellNib));
    if (cell && row < _dataSource.size()) {
        // Set for ordinary rows too, since a reused cell may still wear the header's colours.
        cell->setIsFirst(row == 0);
        cell->setDic(_dataSource[row]);
    }
    return cell;
}

} // namespace sdk
