/*
 * Lays out one game row and fills it from a model: icon, name, summary line, up to three perk
 * labels and a discount badge. The views are built once with placeholder frames; filling the row
 * then sizes the perks and the badge to their text. Parts without data are hidden and emptied, so
 * a reused row keeps nothing from the game it showed before.
 */
#include "sdk/usercenter/PyxSuOrderCell.h"

#include <vector>

#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImageViewPyxExtension.h"
#include "sdk/ui/ViewExtension.h"
#include "sdk/usercenter/PyxSuOrderModel.h"

#include "host/ui/BezierPath.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"

namespace sdk {

namespace {

// The icon spans 15 to 75, so the text column starts 12 points to its right.
constexpr double kTextLeft = 87.0;
constexpr double kPerkTop = 60.0;
constexpr double kPerkHeight = 16.0;

} // namespace

PyxSuOrderCell::PyxSuOrderCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {}

void PyxSuOrderCell::buildNib() {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(host::Color::white());
    _iconView = std::make_shared<host::ImageView>(host::Rect(15, 15, 60, 60));
    _iconView->layer().setCornerRadius(12);
    _iconView->setClipsToBounds(true);
    _iconView->setAccessibilityIdentifier("iconView");
    auto name = PayLayouts::label({kTextLeft, 14, 180, 20}, "", 15,
                                  ColorXTExtention::colorWithHexString("#333333"), "nameL");
    name->setFont(host::Font::system(15, host::FontWeight::Medium));
    auto show = PayLayouts::label({kTextLeft, 38, 273, 16}, "", 12,
                                  ColorXTExtention::colorWithHexString("#999999"), "showL");
    auto badge = PayLayouts::label({290, 14, 70, 18}, "", 11, host::Color::white(), "tagL");
    badge->setBackgroundColor(ColorXTExtention::colorWithHexString("#FF6633"));
    _nameL = name.get();
    _showL = show.get();
    _tagL = badge.get();
    std::vector<std::shared_ptr<host::View>> parts{_iconView, name, show, badge};
    // The three perks start out stacked at the same spot; setModel spreads them out once their
    // widths are known. They have no member pointers and are found again by tag.
    for (int i = 0; i < 3; ++i) {
        auto perk = PayLayouts::label({kTextLeft, kPerkTop, 50, kPerkHeight}, "", 10,
                                      ColorXTExtention::colorWithHexString("#4958A7"));
        perk->setBackgroundColor(ColorXTExtention::colorWithHexString("#EDEFF7"));
        perk->layer().setCornerRadius(3);
        perk->setClipsToBounds(true);
        perk->setTag(kFirstTag + i);
        parts.push_back(perk);
    }
    // The hairline fills the last half point of the row, so it moves with kRowHeight.
    auto line = std::make_shared<host::View>(host::Rect(15, kRowHeight - 0.5, 345, 0.5));
    line->setBackgroundColor(host::Color::rgb(240, 240, 240));
    parts.push_back(line);
    for (const auto& view : parts)
        contentView().addSubview(view);
}

// Gives null if no view has the tag or the view found isn't a label, so callers must test the
// result.
host::Label* PyxSuOrderCell::perkLabel(int i) {
    return dynamic_cast<host::Label*>(contentView().viewWithTag(kFirstTag + i));
}

// A null model is stored but leaves the row's current content in place.
void PyxSuOrderCell::setModel(std::shared_ptr<PyxSuOrderModel> model) {
    _model = std::move(model);
    if (!_model)
        return;
    ImageViewPyxExtension::setGameIconWithUrlStr(_iconView, _model->pic1.value_or(""),
                                                 "pyx_tab_gamePlace.png");
    _nameL->setText(_model->gamename.value_or(""));
    // Missing values become empty text while the separating spaces remain. For example, "A",
    // "200M" and 500 give "A 200M 500人在玩".
    _showL->setText(_model->welfare.value_or("") + " " + _model->gamesize.value_or("") + " " +
                    _model->downloadnum.textOrNumber().value_or("") + "人在玩");
    double x = kTextLeft;
    for (int i = 0; i < 3; ++i) {
        host::Label* perk = perkLabel(i);
        if (!perk)
            continue;
        // Entries beyond the third are not shown. The spaces around the text act as side padding,
        // since sizeToFit measures them too.
        if (static_cast<std::size_t>(i) < _model->fuli.size()) {
            perk->setText(" " + _model->fuli[static_cast<std::size_t>(i)] + " ");
            perk->setHidden(false);
            perk->sizeToFit();
            // sizeToFit supplies only the width; position and height are fixed again here. With
            // widths of 40 and 30, the perks start at 87, 133 and 169, each 6 points after the
            // last.
            perk->setFrame({x, kPerkTop, perk->frame().width, kPerkHeight});
            x += perk->frame().width + 6;
        } else {
            perk->setText("");
            perk->setHidden(true);
        }
    }
    const std::string discount = _model->box_discount.value_or("");
    if (!discount.empty()) {
        _tagL->setHidden(false);
        _tagL->setText("  " + discount + "  ");
        // Laid out at once: the rounded corners follow the badge's new size.
        _tagL->sizeToFit();
        const double width = _tagL->frame().width;
        // Keeps the badge's right edge 15 points from the side: a width of 50 in a 375-wide row
        // starts at 310. Before the content view has a width, 360 stands in as the right edge,
        // which gives the same 310.
        _tagL->setFrame(
            {contentView().bounds().width > 0 ? contentView().bounds().width - 15 - width : 360 - width, 14,
             width, 18});
        ViewExtension::setCornerRadius(*_tagL, 7, host::kCornerTopRight | host::kCornerBottomLeft);
    } else {
        _tagL->setHidden(true);
        _tagL->setText("");
    }
}

} // namespace sdk
