/*
 * Builds a card row in code, fills it from one activity record and refits the card to the row's
 * width. buildNib has to run first, because setDic and layoutSubviews write through the outlet
 * pointers, which are null until then. The view tree owns the labels and the card, and the raw
 * pointers only refer to them.
 */
#include "sdk/usercenter/PyxActivityCell.h"

#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImageViewPyxExtension.h"
#include "sdk/ui/ViewExtension.h"

#include "host/ui/ImageView.h"
#include "host/ui/Label.h"

namespace sdk {

namespace {

constexpr double kActivityMargin = 16.0;
// Of the card's 220 points (236 less 16) the picture leaves 60 for text, and the date line ends at
// 160 + 40 + 18 = 218.
constexpr double kActivityPicHeight = 160.0;

} // namespace

PyxActivityCell::PyxActivityCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {}

void PyxActivityCell::buildNib() {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(host::Color::clear());
    const double width = 375 - 2 * kActivityMargin;
    auto card = std::make_shared<host::View>(host::Rect(kActivityMargin, 8, width, kCardHeight - 16));
    card->setBackgroundColor(host::Color::white());
    card->setAccessibilityIdentifier("bgView");
    _picView = std::make_shared<host::ImageView>(host::Rect(0, 0, width, kActivityPicHeight));
    _picView->setBackgroundColor(ColorXTExtention::colorWithHexString("#E9E4FB"));
    _picView->setContentMode(host::ContentMode::ScaleAspectFill);
    _picView->setClipsToBounds(true);
    _picView->setAccessibilityIdentifier("picView");
    auto tag = PayLayouts::label({12, kActivityPicHeight + 12, 40, 20}, "", 12, host::Color::white(), "tagL");
    tag->setTextAlignment(host::TextAlign::Center);
    tag->layer().setCornerRadius(3);
    tag->setClipsToBounds(true);
    auto name = PayLayouts::label({60, kActivityPicHeight + 10, width - 72, 24}, "", 15,
                                  ColorXTExtention::colorWithHexString("#333333"), "nameL");
    name->setFont(host::Font::system(15, host::FontWeight::Medium));
    auto time = PayLayouts::label({12, kActivityPicHeight + 40, width - 24, 18}, "", 12,
                                  ColorXTExtention::colorWithHexString("#999999"), "timeL");
    _bgView = card.get();
    _tagL = tag.get();
    _nameL = name.get();
    _timeL = time.get();
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{_picView, tag, name, time})
        card->addSubview(view);
    contentView().addSubview(card);
    // The height is the same at any width; PyxActivityVC's table uses automatic row heights.
    setFittingHeight([](host::TableViewCell&, double) { return kCardHeight; });
}

// Each label is written on every call, a missing value as empty text, so a reused row keeps
// nothing of its last record.
void PyxActivityCell::setDic(const JsonValue& dic) {
    _dic = dic;
    _tagL->setText(dic["flag"].textOrNumber().value_or(""));
    _tagL->setBackgroundColor(ColorXTExtention::colorWithHexString(dic["flag_color"].text()));
    _nameL->setText(dic["post_title"].textOrNumber().value_or(""));
    _timeL->setText("发布时间：" + dic["post_date"].textOrNumber().value_or(""));
    ImageViewPyxExtension::setGameIconWithUrlStr(_picView, dic["pic1"].text(), "");
}

void PyxActivityCell::layoutSubviews() {
    host::TableViewCell::layoutSubviews();
    // The card keeps its margins at any table width.
    _bgView->setFrame({kActivityMargin, 8, bounds().width - 2 * kActivityMargin, kCardHeight - 16});
    // Applied after the frame is set, when the card has its new size, such as 343 wide in a row of
    // 375.
    ViewExtension::setShadowWithRadius(*_bgView, 10);
}

} // namespace sdk
