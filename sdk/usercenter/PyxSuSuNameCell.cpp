/*
 * Builds and runs an expandable sub-account row. buildNib must come first, since the other methods
 * use the views and the constraint it creates; setModel then fills the texts and restores the
 * expanded state from the record. A tap on the toggle changes the view, writes the state back to
 * the record and calls doRefreshBlock so that the owner can lay the row out at its new height.
 */
#include "sdk/usercenter/PyxSuSuNameCell.h"

#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/LayoutConstraint.h"
#include "sdk/usercenter/PyxSuSubNameModel.h"

#include "host/ui/Button.h"
#include "host/ui/Image.h"
#include "host/ui/Label.h"

namespace sdk {

namespace {

constexpr double kCardInset = 6.0;
constexpr double kButtonSize = 30.0;

} // namespace

PyxSuSuNameCell::PyxSuSuNameCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {}

PyxSuSuNameCell::~PyxSuSuNameCell() = default;

// Must run on a cell already owned by a shared_ptr, because it calls shared_from_this; that rules
// out calling it from the constructor.
void PyxSuSuNameCell::buildNib() {
    setSelectionStyle(SelectionStyle::None);
    // The starting height is 66 - 2 * 6 = 54, the same as the name label's; layoutSubviews sets
    // the real frame later.
    auto card =
        std::make_shared<host::View>(host::Rect(15, kCardInset, 345, kCollapsedHeight - 2 * kCardInset));
    card->setBackgroundColor(host::Color::white());
    card->layer().setCornerRadius(6);
    card->setAccessibilityIdentifier("bgView");
    auto name = PayLayouts::label({15, 0, 200, 54}, "", 15, host::Color::rgb(51, 51, 51), "nameL");
    auto last = PayLayouts::label({220, 17, 64, 20}, "最近登录", 11, host::Color::white(), "lastL");
    last->setTextAlignment(host::TextAlign::Center);
    last->setBackgroundColor(ColorXTExtention::colorWithHexString("#6137E7"));
    last->layer().setCornerRadius(4);
    last->setClipsToBounds(true);
    auto titles = std::make_shared<host::View>(host::Rect(15, 46, 320, 30));
    titles->setAccessibilityIdentifier("titlesView");
    const host::Color grey = host::Color::rgb(102, 102, 102);
    auto role = PayLayouts::label({0, 0, 130, 30}, "", 12, grey, "roleL");
    auto level = PayLayouts::label({130, 0, 80, 30}, "", 12, grey, "levelL");
    auto server = PayLayouts::label({210, 0, 110, 30}, "", 12, grey, "serverL");
    for (const auto& label : {role, level, server})
        titles->addSubview(label);
    auto button = std::make_shared<host::Button>(host::Rect(300, 12, kButtonSize, kButtonSize));
    button->setImage(ImagePyxColor::sdkImageNamed("pyx_login_subArrow.png"));
    button->setAccessibilityIdentifier("btn");
    std::weak_ptr<host::View> weak = shared_from_this();
    button->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto cell = std::static_pointer_cast<PyxSuSuNameCell>(weak.lock()))
            cell->doBtnClick();
    });
    // Plain pointers are enough here: the card owns these views and the content view owns the
    // card, so they live as long as the cell keeps its content.
    _nameL = name.get();
    _lastL = last.get();
    _roleL = role.get();
    _levelL = level.get();
    _serverL = server.get();
    _titlesView = titles.get();
    _bgView = card.get();
    _btn = button.get();
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{name, last, titles, button})
        card->addSubview(view);
    contentView().addSubview(card);
    _btnBottom = std::make_unique<LayoutConstraint>(10, shared_from_this());
}

void PyxSuSuNameCell::awakeFromNib() {
    setBackgroundColor(host::Color::rgb(245, 245, 245));
    contentView().setBackgroundColor(host::Color::clear());
    _bgView->layer().setBorderWidth(1);
    _bgView->layer().setBorderColor(ColorXTExtention::colorWithHexString("#6137E7"));
    // The selected state means expanded, so it gets the turned arrow; without the image the button
    // keeps its normal one.
    if (auto arrow = ImagePyxColor::sdkImageNamed("pyx_login_subArrow.png"))
        _btn->setImage(arrow->turned(1), host::kControlStateSelected);
}

void PyxSuSuNameCell::layoutSubviews() {
    host::TableViewCell::layoutSubviews();
    const double height = bounds().height;
    _bgView->setFrame({15, kCardInset, bounds().width - 30, height - 2 * kCardInset});
    // The toggle sits `btnBottom` above the card's lower edge.
    const double cardHeight = height - 2 * kCardInset;
    // The toggle stays put when the row grows. Collapsed, the card is 54 high and y is 54 - 30 -
    // 10 + 2 = 16; expanded, it is 84 high and y is 84 - 30 - 40 + 2 = 16.
    _btn->setFrame({_bgView->bounds().width - kButtonSize - 10,
                    cardHeight - kButtonSize - _btnBottom->constant() + 2, kButtonSize, kButtonSize});
}

void PyxSuSuNameCell::setModel(std::shared_ptr<PyxSuSubNameModel> model) {
    _model = std::move(model);
    // A null model leaves the texts and toggle state of the previous row in place.
    if (!_model)
        return;
    _nameL->setText(_model->nickname.value_or(""));
    _lastL->setHidden(!_model->isLastUsed());
    _roleL->setText("角色名：" + _model->rolename.value_or(""));
    _levelL->setText("等级：" + _model->rolelevel.value_or(""));
    _serverL->setText("区服：" + _model->zonename.value_or(""));
    setBtnIsShow(_model->isShow);
}

void PyxSuSuNameCell::setBtnIsShow(bool show) {
    _btn->setSelected(show);
    // The step from 10 to 40 equals the 30 by which kExpandedHeight exceeds kCollapsedHeight;
    // change them together or the toggle will jump.
    _btnBottom->setConstant(show ? 40 : 10);
    _titlesView->setHidden(!show);
}

void PyxSuSuNameCell::doBtnClick() {
    const bool show = !_btn->isSelected();
    setBtnIsShow(show);
    // The record is updated before the block runs, because the table's owner reads isShow to
    // choose the row height.
    if (_model)
        _model->isShow = show;
    if (doRefreshBlock)
        doRefreshBlock(indexPath);
}

} // namespace sdk
