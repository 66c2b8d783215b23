/*
 * Shows one guide as a white card with a picture above a title and a date. `buildNib` creates the
 * views without frames, `layoutSubviews` sizes them from the cell, and `setDic` fills them; the
 * last two and the view accessors need `buildNib` to have run.
 */
#include "sdk/usercenter/PyxStrategyCell.h"

#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ImageViewPyxExtension.h"
#include "sdk/ui/ViewExtension.h"

#include "host/ui/ImageView.h"
#include "host/ui/Label.h"

namespace sdk {

PyxStrategyCell::PyxStrategyCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {}

void PyxStrategyCell::buildNib() {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(host::Color::clear());
    _bgView = std::make_shared<host::View>();
    _bgView->setBackgroundColor(host::Color::white());
    _picView = std::make_shared<host::ImageView>();
    // Aspect fill can draw beyond the view's edges, so clipping is needed to keep the picture off
    // the text.
    _picView->setContentMode(host::ContentMode::ScaleAspectFill);
    _picView->setClipsToBounds(true);
    _picView->setBackgroundColor(host::Color::rgb(236, 234, 246));
    _picView->setAccessibilityIdentifier("picView");
    _nameL = PayLayouts::label({}, "", 15, host::Color::rgb(51, 51, 51), "nameL");
    _nameL->setFont(host::Font::system(15, host::FontWeight::Medium));
    _timeL = PayLayouts::label({}, "", 12, host::Color::rgb(153, 153, 153), "timeL");
    _bgView->addSubview(_picView);
    _bgView->addSubview(_nameL);
    _bgView->addSubview(_timeL);
    contentView().addSubview(_bgView);
}

void PyxStrategyCell::layoutSubviews() {
    host::TableViewCell::layoutSubviews();
    // The card is inset by 16 at the sides and 8 above and below, and its lowest 64 points hold
    // the text. A cell of 375 by 200 gives a card of 343 by 184, a picture 120 high, the title at
    // 126 and the date from 154 to 172.
    const host::Rect b = contentView().bounds();
    _bgView->setFrame({16, 8, b.width - 32, b.height - 16});
    const double w = b.width - 32;
    _picView->setFrame({0, 0, w, b.height - 16 - 64});
    _nameL->setFrame({12, b.height - 16 - 58, w - 24, 22});
    _timeL->setFrame({12, b.height - 16 - 30, w - 24, 18});
    ViewExtension::setShadowWithRadius(*_bgView, 10);
}

void PyxStrategyCell::setDic(const JsonValue& dic) {
    _dic = dic;
    _nameL->setText(dic["post_title"].textOrNumber().value_or(""));
    _timeL->setText("发布时间：" + dic["post_date"].textOrNumber().value_or(""));
    ImageViewPyxExtension::setGameIconWithUrlStr(_picView, dic["pic1"].textOrNumber().value_or(""), "");
}

} // namespace sdk
