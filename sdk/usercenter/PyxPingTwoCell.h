#pragma once

#include <memory>
#include <string>

#include "host/ui/TableViewCell.h"

namespace host {
class ImageView;
class Label;
class ViewController;
} // namespace host

namespace sdk {

class PyxPingModel;

// A reply on the replies page: avatar, name, badges, time and text; no like and no ribbon.
class PyxPingTwoCell : public host::TableViewCell {
public:
    explicit PyxPingTwoCell(std::string reuseIdentifier = {});

    void buildNib();
    void awakeFromNib();

    void setModel(std::shared_ptr<PyxPingModel> model);
    const std::shared_ptr<PyxPingModel>& model() const { return _model; }
    std::weak_ptr<host::ViewController> myVC;

    void goToWebVc();
    void layoutSubviews() override;

    // The row's height for a reply at a table width.
    static double heightFor(const PyxPingModel& model, double width);

    host::Label& showL() const { return *_showL; }
    host::ImageView& payPic() const { return *_payPic; }
    double payPicLeft() const { return _payPicLeft; }

    const char* className() const override { return "PyxPingTwoCell"; }

private:
    std::shared_ptr<host::ImageView> _iconView;
    std::shared_ptr<host::Label> _nameL;
    std::shared_ptr<host::Label> _timeL;
    std::shared_ptr<host::Label> _showL;
    std::shared_ptr<host::ImageView> _vipPic;
    std::shared_ptr<host::ImageView> _payPic;
    double _payPicLeft = 5.0;
    std::shared_ptr<PyxPingModel> _model;
};

} // namespace sdk
