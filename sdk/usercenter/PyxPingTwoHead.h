/*
 * Declares a header view that shows one shared comment record and forwards like and badge taps.
 * Its accessors dereference views that exist only after buildNib, so that call must come before
 * all other use of the parts.
 */
#pragma once

#include <memory>

#include "host/ui/View.h"

namespace host {
class Button;
class ImageView;
class Label;
class ViewController;
} // namespace host

namespace sdk {

class PyxPingModel;

// The replies page's header: the comment itself with its like button, ribbon and badges,
// filled as a comment row is. Its height is the record's headH.
class PyxPingTwoHead : public host::View {
public:
    explicit PyxPingTwoHead(host::Rect frame = {});

    void buildNib();
    void awakeFromNib();

    // Shares the record instead of copying it, so a like sent from here changes what other holders
    // of the record see.
    void setModel(std::shared_ptr<PyxPingModel> model);
    const std::shared_ptr<PyxPingModel>& model() const { return _model; }
    // The page that the rules page is pushed onto. It is held weakly, and while it is unset a tap
    // on the pay badge does nothing.
    std::weak_ptr<host::ViewController> myVC;

    void doGoodBtnClick();
    void goToWebVc();
    void layoutSubviews() override;

    host::Label& showL() const { return *_showL; }
    host::Label& goodL() const { return *_goodL; }
    host::ImageView& goodPic() const { return *_goodPic; }
    host::Button& goodBtn() const { return *_goodBtn; }
    host::View& goldView() const { return *_goldView; }
    host::ImageView& payPic() const { return *_payPic; }
    double payPicLeft() const { return _payPicLeft; }

    const char* className() const override { return "PyxPingTwoHead"; }

private:
    std::shared_ptr<host::ImageView> _iconView;
    std::shared_ptr<host::Label> _nameL;
    std::shared_ptr<host::Label> _timeL;
    std::shared_ptr<host::Label> _showL;
    std::shared_ptr<host::Label> _goodL;
    std::shared_ptr<host::ImageView> _goodPic;
    std::shared_ptr<host::Button> _goodBtn;
    std::shared_ptr<host::View> _goldView;
    std::shared_ptr<host::Label> _goldL;
    std::shared_ptr<host::ImageView> _goldPic;
    std::shared_ptr<host::ImageView> _vipPic;
    std::shared_ptr<host::ImageView> _payPic;
    // Set by setModel from the badges shown, 5 or 60, and read at the next layout.
    double _payPicLeft = 5.0;
    std::shared_ptr<PyxPingModel> _model;
};

} // namespace sdk
