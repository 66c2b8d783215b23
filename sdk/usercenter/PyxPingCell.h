#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/TableViewCell.h"

namespace host {
class Button;
class ImageView;
class Label;
class View;
class ViewController;
} // namespace host

namespace sdk {

class PyxPingModel;

// A comment on the comments page: avatar, name, badges, time, text, the level ribbon and
// the like button with its count. The like is sent at once; the pay badge opens the page of
// title and level rules. The replies page's header and rows fill the same way (the shared
// steps are the static operations below).
class PyxPingCell : public host::TableViewCell {
public:
    static constexpr const char* kLikePath = "Sdkcomments/good";
    static constexpr const char* kTitleRulesName = "用户头衔等级说明";
    static constexpr const char* kTitleRulesPath = "Agreement/tx";
    static constexpr double kTextFontSize = 13.0;

    explicit PyxPingCell(std::string reuseIdentifier = {});

    // Builds the nib's views and outlets; awakeFromNib then turns the ribbon and makes the
    // pay badge tappable.
    void buildNib();
    void awakeFromNib();

    void setModel(std::shared_ptr<PyxPingModel> model);
    const std::shared_ptr<PyxPingModel>& model() const { return _model; }
    std::weak_ptr<host::ViewController> myVC;

    void doGoodBtnClick();
    void goToWebVc();
    void layoutSubviews() override;

    // The row's height for a record at a table width.
    static double heightFor(const PyxPingModel& model, double width);

    host::Label& nameL() const { return *_nameL; }
    host::Label& timeL() const { return *_timeL; }
    host::Label& showL() const { return *_showL; }
    host::Label& numberL() const { return *_numberL; }
    host::Button& goodBtn() const { return *_goodBtn; }
    host::ImageView& goodIcon() const { return *_goodIcon; }
    host::View& goldView() const { return *_goldView; }
    host::Label& goldL() const { return *_goldL; }
    host::ImageView& goldPicView() const { return *_goldPicView; }
    host::ImageView& vipPic() const { return *_vipPic; }
    host::ImageView& payPic() const { return *_payPic; }
    double payPicLeft() const { return _payPicLeft; }

    const char* className() const override { return "PyxPingCell"; }

    // The steps the header and the reply rows share.
    static void fillRibbon(const PyxPingModel& model, host::View& goldView, host::ImageView& goldPic,
                           host::Label& goldL);
    // Answers the pay badge's left offset: 5 beside no VIP badge, 60 beside one.
    static double fillBadges(const PyxPingModel& model, const std::shared_ptr<host::ImageView>& vipPic,
                             const std::shared_ptr<host::ImageView>& payPic);
    static void fillLike(const PyxPingModel& model, host::Button& goodBtn, host::ImageView& goodIcon,
                         host::Label& count);
    // Sends the like once, its button off from the tap; on "a" 1 the record turns liked. Then
    // `refill` shows the record again (where the views still show it).
    static void sendLike(const std::shared_ptr<PyxPingModel>& model, host::Button& goodBtn,
                         std::function<void()> refill);
    // The ribbon's picture and text turned by -45 degrees, and the badge that opens the rules.
    static void turnRibbon(host::ImageView& goldPic, host::Label& goldL);
    static void openTitleRules(const std::weak_ptr<host::ViewController>& from);

private:
    std::shared_ptr<host::View> _bgView;
    std::shared_ptr<host::ImageView> _iconView;
    std::shared_ptr<host::Label> _nameL;
    std::shared_ptr<host::Label> _timeL;
    std::shared_ptr<host::Label> _showL;
    std::shared_ptr<host::Button> _goodBtn;
    std::shared_ptr<host::Label> _numberL;
    std::shared_ptr<host::ImageView> _goodIcon;
    std::shared_ptr<host::View> _goldView;
    std::shared_ptr<host::Label> _goldL;
    std::shared_ptr<host::ImageView> _goldPicView;
    std::shared_ptr<host::ImageView> _vipPic;
    std::shared_ptr<host::ImageView> _payPic;
    double _payPicLeft = 5.0;
    std::shared_ptr<PyxPingModel> _model;
};

} // namespace sdk
