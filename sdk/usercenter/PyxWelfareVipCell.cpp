/*
 * Draws one row of a two-column table, with both labels made in code and found again by tag. The
 * build step must run before the setters and the layout, which skip a label they cannot find. The
 * data and the header look are set separately, so a reused cell needs both calls.
 */
#include "sdk/usercenter/PyxWelfareVipCell.h"

#include "sdk/ui/ColorXTExtention.h"

#include "host/ui/Label.h"

namespace sdk {

PyxWelfareVipCell::PyxWelfareVipCell(std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)) {}

void PyxWelfareVipCell::buildNib() {
    setSelectionStyle(SelectionStyle::None);
    // The labels have no width yet; layoutSubviews gives them their columns once the cell's size
    // is known.
    for (int tag : {kLevelTag, kTopUpTag}) {
        auto label = std::make_shared<host::Label>(host::Rect(0, 0, 0, kRowHeight));
        label->setTag(tag);
        label->setTextAlignment(host::TextAlign::Center);
        label->setAccessibilityIdentifier(tag == kLevelTag ? "levelL" : "topUpL");
        contentView().addSubview(label);
    }
}

void PyxWelfareVipCell::layoutSubviews() {
    host::TableViewCell::layoutSubviews();
    // Two columns with a one-point white seam between them and below each row.
    const host::Rect b = contentView().bounds();
    // At a width of 311 the half is 155.5: the left label covers 0 to 155 and the right one 156 to
    // 311. In a row of 44 both are 43 high.
    const double half = b.width / 2;
    if (host::View* level = contentView().viewWithTag(kLevelTag))
        level->setFrame({0, 0, half - 0.5, b.height - 1});
    if (host::View* topUp = contentView().viewWithTag(kTopUpTag))
        topUp->setFrame({half + 0.5, 0, b.width - half - 0.5, b.height - 1});
}

// A missing item becomes an empty text, which also wipes what a reused cell showed before.
void PyxWelfareVipCell::setDic(const JsonValue& dic) {
    _dic = dic;
    if (auto* level = dynamic_cast<host::Label*>(contentView().viewWithTag(kLevelTag)))
        level->setText(dic["item1"].textOrNumber().value_or(""));
    if (auto* topUp = dynamic_cast<host::Label*>(contentView().viewWithTag(kTopUpTag)))
        topUp->setText(dic["item2"].textOrNumber().value_or(""));
}

// Sets the colours and font for both cases, so a former header cell turns back into a plain row.
void PyxWelfareVipCell::setIsFirst(bool isFirst) {
    _isFirst = isFirst;
    const host::Color background = ColorXTExtention::colorWithHexString(isFirst ? "#E2EAFD" : "#F2F3F1");
    const host::Color text = ColorXTExtention::colorWithHexString(isFirst ? "#4816CA" : "#666666");
    const host::Font font =
        host::Font::system(16, isFirst ? host::FontWeight::Semibold : host::FontWeight::Regular);
    for (int tag : {kLevelTag, kTopUpTag}) {
        if (auto* label = dynamic_cast<host::Label*>(contentView().viewWithTag(tag))) {
            label->setBackgroundColor(background);
            label->setTextColor(text);
            label->setFont(font);
        }
    }
}

} // namespace sdk
