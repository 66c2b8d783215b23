// PyxSuUserVC: the page's views (in place of its storyboard scene) and their layout.

#include "sdk/usercenter/PyxSuUserVC.h"

#include "sdk/pay/PayLayouts.h"
#include "sdk/ui/ButtonFillColor.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/LayoutConstraint.h"

#include "host/ui/Button.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/ScrollView.h"

#include <vector>

namespace sdk {

namespace {

// Both sides of every card keep this margin, so the cards are the page width less 30: on a 375
// wide page they are 345 wide.
constexpr double kMargin = 15.0;
// The first card starts at 70 while the header picture is 180 high, so the user card covers the
// lower 110 points of the picture. That overlap works because the picture is added to the scroll
// view first.
constexpr double kHeaderTop = 70.0;
constexpr double kUserHeight = 170.0;
constexpr double kCouponHeight = 64.0;
constexpr double kBtnsHeight = 84.0;
// Height of one line in the info and settings cards. Card heights, line offsets and button frames
// are all multiples of it, so it can change in this one place.
constexpr double kRow = 50.0;
constexpr double kGap = 10.0;
constexpr double kSwitchWidth = 50.0;
constexpr double kSwitchHeight = 26.0;
const host::Color kDark = host::Color::rgb(51, 51, 51);
const host::Color kGrey = host::Color::rgb(153, 153, 153);

// The 10 by 10 frame is only a placeholder. layoutCards gives the real frame, so a label added in
// loadView without a matching line there stays 10 by 10 in its parent's corner.
std::shared_ptr<host::Label> pageLabel(const std::string& text, double size, host::Color color,
                                       const char* identifier = nullptr) {
    return PayLayouts::label({0, 0, 10, 10}, text, size, color, identifier);
}

// A tag of 0 means that no tag is set, so a button that layoutCards has to find with viewWithTag
// needs a non-zero one. The frame is a placeholder here too.
std::shared_ptr<host::Button> plainButton(const char* identifier, int tag = 0) {
    auto button = std::make_shared<host::Button>(host::Rect(0, 0, 10, 10));
    button->setAccessibilityIdentifier(identifier);
    if (tag)
        button->setTag(tag);
    return button;
}

std::shared_ptr<host::View> card(const char* identifier) {
    auto view = std::make_shared<host::View>(host::Rect(0, 0, 10, 10));
    view->setBackgroundColor(host::Color::white());
    view->setAccessibilityIdentifier(identifier);
    return view;
}

// The on or off look hangs on the selected state alone: title and fill are registered for both
// states, so setSelected switches them together and no caller has to touch text or colour.
std::shared_ptr<host::Button> switchButton(const char* identifier) {
    auto button = plainButton(identifier);
    // Half the height gives fully round ends, 13 for a height of 26. Clipping is needed as well,
    // or the fill would show square corners.
    button->layer().setCornerRadius(kSwitchHeight / 2);
    button->setClipsToBounds(true);
    button->setTitle("关");
    button->setTitle("开", host::kControlStateSelected);
    button->setTitleColor(host::Color::white());
    button->titleLabel().setFont(host::Font::system(12));
    ButtonFillColor::setBackgroundColor(*button, host::Color::rgb(200, 200, 200), host::kControlStateNormal);
    ButtonFillColor::setBackgroundColor(*button, ColorXTExtention::colorWithHexString("#6036E7"),
                                        host::kControlStateSelected);
    return button;
}

} // namespace

// Creates the whole view tree with provisional frames and leaves the geometry to layoutCards.
// Views that have no member are found again by tag inside their own card, so the tag numbers used
// here and there must stay in step: a lookup that fails is skipped silently and the view keeps its
// small placeholder frame.
void PyxSuUserVC::loadView() {
    auto root = std::make_shared<host::View>(host::Rect(0, 0, 375, 667));
    root->setBackgroundColor(host::Color::rgb(245, 245, 245));
    _scrollView = std::make_shared<host::ScrollView>(root->bounds());
    _scrollView->setAccessibilityIdentifier("scrollView");
    _scrollView->setAlwaysBounceVertical(true);
    _onePic = std::make_shared<host::ImageView>(host::Rect(0, 0, 375, 180));
    _onePic->setAccessibilityIdentifier("onePic");
    _closeBtn = plainButton("goBack");
    _closeBtn->setTitle("关闭");
    _closeBtn->setTitleColor(host::Color::white());
    _closeBtn->titleLabel().setFont(host::Font::system(15));
    auto title = pageLabel("个人中心", 18, host::Color::white());
    title->setFont(host::Font::system(18, host::FontWeight::Medium));
    title->setTextAlignment(host::TextAlign::Center);
    title->setAccessibilityIdentifier("pageTitle");

    _userView = card("userView");
    _iconView = std::make_shared<host::ImageView>(host::Rect(kMargin, kMargin, 60, 60));
    _iconView->layer().setCornerRadius(30);
    _iconView->setClipsToBounds(true);
    _iconView->setAccessibilityIdentifier("iconView");
    _nickL = pageLabel("昵称", 17, kDark, "nickL");
    _nickL->setFont(host::Font::system(17, host::FontWeight::Medium));
    _vipPic = std::make_shared<host::ImageView>(host::Rect(0, 0, 50, 18));
    _vipPic->setAccessibilityIdentifier("vipPic");
    _payPic = std::make_shared<host::ImageView>(host::Rect(0, 0, 50, 18));
    _payPic->setAccessibilityIdentifier("payPic");
    // Holds the left offset of the payment picture as a changeable number. layoutCards
    // dereferences it without a check, so it has to exist before the first layout.
    _payPicLeft = std::make_unique<LayoutConstraint>(5, root);
    _nameL = pageLabel("账号：", 13, kGrey, "nameL");
    _copyBtn = plainButton("doCopy");
    _copyBtn->setTitle("复制");
    _copyBtn->setTitleColor(ColorXTExtention::colorWithHexString("#6036E7"));
    _copyBtn->titleLabel().setFont(host::Font::system(13));
    _ptbL = pageLabel("0", 18, kDark, "ptbL");
    _djqL = pageLabel("0", 18, kDark, "djqL");
    _xinL = pageLabel("0", 18, kDark, "xinL");
    for (const auto& value : {_ptbL, _djqL, _xinL}) {
        value->setFont(host::Font::system(18, host::FontWeight::Medium));
        value->setTextAlignment(host::TextAlign::Center);
    }
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{_iconView, _nickL, _vipPic, _payPic,
                                                                     _nameL, _copyBtn, _ptbL, _djqL, _xinL})
        _userView->addSubview(view);
    const char* balanceTitles[] = {"平台币", "代金券", "星币"};
    const char* balanceActions[] = {"goToPtbVc", "goToBillVc", "goToStarsVc"};
    // Each balance column gets a caption tagged 200 to 202 and a button tagged 300 to 302. The
    // button has no title and is added after the amount and the caption, so it lies over both and
    // the whole column can be tapped.
    for (int i = 0; i < 3; ++i) {
        auto name = pageLabel(balanceTitles[i], 12, kGrey);
        name->setTextAlignment(host::TextAlign::Center);
        name->setTag(200 + i);
        _userView->addSubview(name);
        auto button = plainButton(balanceActions[i], 300 + i);
        _userView->addSubview(button);
    }

    _couponView = card("couponView");
    auto couponTitle = pageLabel("我的优惠券", 15, kDark);
    // The tag 201 is also used by the second balance caption. This does not clash because each
    // lookup starts from its own card, but moving both labels under one parent would make the
    // lookup ambiguous.
    couponTitle->setTag(201);
    _couponMoneyL = pageLabel("", 22, host::Color::rgb(255, 98, 0), "couponMoneyL");
    _couponMoneyL->setTextAlignment(host::TextAlign::Right);
    _couponNumL = pageLabel("", 13, kGrey, "couponNumL");
    _couponNumL->setTextAlignment(host::TextAlign::Right);
    // The button comes last so that it lies over the three labels; layoutCards stretches it across
    // the whole card.
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{couponTitle, _couponMoneyL, _couponNumL,
                                                                     plainButton("goToCouponVc", 310)})
        _couponView->addSubview(view);

    _btnsView = card("btnsView");
    const char* entryTitles[] = {"游戏盒子", "消息中心", "智能客服", "游戏预约"};
    const char* entryImages[] = {"pyx_su_gameBox", "pyx_tabbar_one0", "pyx_tabbar_five0",
                                 "pyx_tabbar_three0"};
    // Tag and identifier share one number, so the entries run from goToOtherVC10 with tag 10 to
    // goToOtherVC13 with tag 13. Reordering the titles changes which number an entry carries.
    for (int i = 0; i < 4; ++i) {
        auto button = plainButton(("goToOtherVC" + std::to_string(10 + i)).c_str(), 10 + i);
        button->setTitle(entryTitles[i]);
        button->setTitleColor(kDark);
        button->titleLabel().setFont(host::Font::system(12));
        button->setImage(ImagePyxColor::sdkImageNamed(entryImages[i]));
        _btnsView->addSubview(button);
    }
    // The badge is added after the entry buttons so that it is drawn over the second one. Its
    // radius of 9 is half of the 18 by 18 frame set in layoutCards, which makes it a circle, and
    // it starts hidden.
    _msgNumL = pageLabel("", 11, host::Color::white(), "msgNumL");
    _msgNumL->setTextAlignment(host::TextAlign::Center);
    _msgNumL->setBackgroundColor(host::Color::rgb(255, 59, 48));
    _msgNumL->layer().setCornerRadius(9);
    _msgNumL->setClipsToBounds(true);
    _msgNumL->setHidden(true);
    _btnsView->addSubview(_msgNumL);

    _infoView = card("infoView");
    _mobileTitleL = pageLabel("手机绑定", 15, kDark, "mobileTitleL");
    _mobileL = pageLabel(kUnbound, 14, kGrey, "mobileL");
    _rzL = pageLabel("未认证", 14, kGrey, "rzL");
    const std::vector<std::pair<std::shared_ptr<host::Label>, std::shared_ptr<host::Label>>> info{
        {pageLabel("小号管理", 15, kDark), pageLabel("›", 18, kGrey)},
        {_mobileTitleL, _mobileL},
        {pageLabel("实名认证", 15, kDark), _rzL},
        {pageLabel("修改密码", 15, kDark), pageLabel("›", 18, kGrey)}};
    const char* infoActions[] = {"goToSubNameVC", "showBangView", "goToRz", "showForgetView"};
    for (std::size_t i = 0; i < info.size(); ++i) {
        info[i].first->setTag(int(400 + i));
        info[i].second->setTag(int(410 + i));
        info[i].second->setTextAlignment(host::TextAlign::Right);
        _infoView->addSubview(info[i].first);
        _infoView->addSubview(info[i].second);
        // Added after both labels, so the button covers the full line and takes the tap wherever
        // it lands.
        _infoView->addSubview(plainButton(infoActions[i], int(420 + i)));
    }

    _setView = card("setView");
    _autoLoginBtn = switchButton("autoLoginBtn");
    _suspendStatusBtn = switchButton("suspendStatusBtn");
    // The switch starts on: the centre opens only from the visible floating button.
    _suspendStatusBtn->setSelected(true);
    _versionL = pageLabel("", 14, kGrey, "versionL");
    _versionL->setTextAlignment(host::TextAlign::Right);
    // The order matters: layoutCards gives the first two controls the size of a switch and the
    // third the frame of a text. A new switch placed after the version would be stretched like a
    // label.
    const std::vector<std::pair<std::string, std::shared_ptr<host::View>>> settings{
        {"自动登录", _autoLoginBtn}, {"悬浮窗", _suspendStatusBtn}, {"当前版本", _versionL}};
    for (std::size_t i = 0; i < settings.size(); ++i) {
        auto name = pageLabel(settings[i].first, 15, kDark);
        name->setTag(int(500 + i));
        settings[i].second->setTag(int(510 + i));
        _setView->addSubview(name);
        _setView->addSubview(settings[i].second);
    }

    _logoutBtn = plainButton("doLogout");
    _logoutBtn->setTitle("退出登录");
    _logoutBtn->setTitleColor(host::Color::white());
    _logoutBtn->titleLabel().setFont(host::Font::system(16));
    _logoutBtn->layer().setCornerRadius(22);
    _logoutBtn->setClipsToBounds(true);
    ButtonFillColor::setBackgroundColor(*_logoutBtn, ColorXTExtention::colorWithHexString("#6036E7"),
                                        host::kControlStateNormal);

    // The picture goes first so that everything else is drawn over it. The title has neither a
    // member nor a tag, and layoutCards takes it by its position as the third subview, so nothing
    // may be inserted before it without changing that index.
    for (const auto& view : std::vector<std::shared_ptr<host::View>>{
             _onePic, _closeBtn, title, _userView, _couponView, _btnsView, _infoView, _setView, _logoutBtn})
        _scrollView->addSubview(view);
    root->addSubview(_scrollView);
    setView(root);
}

// Stacks the cards from top to bottom: y holds the top of the next card and grows by the height of
// the card just placed plus the gap. Only the cards and the header views use scroll view
// coordinates; frames inside a card count from the card's own corner. It adds no views, so it can
// run again whenever the bounds change.
void PyxSuUserVC::layoutCards() {
    const host::Rect bounds = view().bounds();
    const double width = bounds.width;
    const double inner = width - 2 * kMargin;
    _scrollView->setFrame(bounds);
    _onePic->setFrame({0, 0, width, 180});
    _closeBtn->setFrame({5, 25, 50, 34});
    // The title is the third subview added in loadView; the size check keeps the index within
    // range.
    if (host::View* title = _scrollView->subviews().size() > 2 ? _scrollView->subviews()[2].get() : nullptr)
        title->setFrame({60, 25, width - 120, 34});

    double y = kHeaderTop;
    _userView->setFrame({kMargin, y, inner, kUserHeight});
    _nickL->setFrame({85, 15, inner - 100, 22});
    _vipPic->setFrame({85, 42, 50, 18});
    // With the initial constant of 5 the picture starts at 85, the same place as the VIP picture.
    // A constant of 60 would move it to 140, five points past the VIP picture's right edge at 135.
    _payPic->setFrame({80 + _payPicLeft->constant(), 42, 50, 18});
    // The text ends at inner - 65, which leaves five points before the copy button at inner - 60.
    _nameL->setFrame({85, 64, inner - 150, 18});
    _copyBtn->setFrame({inner - 60, 60, 50, 26});
    // On a 375 wide page inner is 345 and each column is 115 wide.
    const double column = inner / 3;
    const std::shared_ptr<host::Label> values[] = {_ptbL, _djqL, _xinL};
    for (int i = 0; i < 3; ++i) {
        values[i]->setFrame({column * i, 102, column, 26});
        if (host::View* name = _userView->viewWithTag(200 + i))
            name->setFrame({column * i, 130, column, 20});
        if (host::View* button = _userView->viewWithTag(300 + i))
            button->setFrame({column * i, 95, column, 70});
    }
    y += kUserHeight + kGap;

    _couponView->setFrame({kMargin, y, inner, kCouponHeight});
    if (host::View* name = _couponView->viewWithTag(201))
        name->setFrame({15, 0, 120, kCouponHeight});
    // The amount ends at inner - 80 and the count starts at inner - 75, so the two right-aligned
    // texts never touch.
    _couponMoneyL->setFrame({inner - 200, 0, 120, kCouponHeight});
    _couponNumL->setFrame({inner - 75, 0, 60, kCouponHeight});
    if (host::View* button = _couponView->viewWithTag(310))
        button->setFrame({0, 0, inner, kCouponHeight});
    y += kCouponHeight + kGap;

    _btnsView->setFrame({kMargin, y, inner, kBtnsHeight});
    const double slot = inner / 4;
    for (int i = 0; i < 4; ++i)
        if (host::View* button = _btnsView->viewWithTag(10 + i))
            button->setFrame({slot * i, 6, slot, kBtnsHeight - 12});
    // One and a half slots is the middle of the second entry, and 8 more moves the badge to the
    // right of it. With inner at 345 a slot is 86.25, so the badge starts at 137.375.
    _msgNumL->setFrame({slot * 2 - slot / 2 + 8, 6, 18, 18});
    y += kBtnsHeight + kGap;

    _infoView->setFrame({kMargin, y, inner, 4 * kRow});
    for (int i = 0; i < 4; ++i) {
        if (host::View* name = _infoView->viewWithTag(400 + i))
            name->setFrame({15, kRow * i, 150, kRow});
        if (host::View* value = _infoView->viewWithTag(410 + i))
            value->setFrame({inner - 175, kRow * i, 160, kRow});
        if (host::View* button = _infoView->viewWithTag(420 + i))
            button->setFrame({0, kRow * i, inner, kRow});
    }
    y += 4 * kRow + kGap;

    _setView->setFrame({kMargin, y, inner, 3 * kRow});
    for (int i = 0; i < 3; ++i) {
        if (host::View* name = _setView->viewWithTag(500 + i))
            name->setFrame({15, kRow * i, 150, kRow});
        if (host::View* control = _setView->viewWithTag(510 + i)) {
            // Switches are centred in their line, (50 - 26) / 2 = 12 from its top, and end 15
            // points before the card's edge, as the version text does.
            if (i < 2)
                control->setFrame({inner - 15 - kSwitchWidth, kRow * i + (kRow - kSwitchHeight) / 2,
                                   kSwitchWidth, kSwitchHeight});
            else
                control->setFrame({inner - 175, kRow * i, 160, kRow});
        }
    }
    y += 3 * kRow + 20;

    _logoutBtn->setFrame({kMargin + 20, y, inner - 40, 44});
    y += 44 + 30;
    // The content height is the running y, including 30 free points below the logout button. The
    // constants add up to 872, more than a 667 high screen, so the page scrolls to reach the
    // button.
    _scrollView->setContentSize({width, y});
}

} // namespace sdk
