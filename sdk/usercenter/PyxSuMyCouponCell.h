#pragma once

#include <memory>
#include <string>

#include "host/ui/TableViewCell.h"

namespace host {
class Image;
class ImageView;
class Label;
} // namespace host

namespace sdk {

class PyxSuCouponModel;

// A row of my coupons: amount, threshold, rule, game and expiry on a card whose
// background follows the page's segment (the second image for usable coupons).
class PyxSuMyCouponCell : public host::TableViewCell {
public:
    static constexpr double kRowHeight = 100.0;

    explicit PyxSuMyCouponCell(std::string reuseIdentifier = {});

    // Builds the nib's views and outlets.
    void buildNib();
    void awakeFromNib();

    void setModel(std::shared_ptr<PyxSuCouponModel> model);
    const std::shared_ptr<PyxSuCouponModel>& model() const { return _model; }
    // The page's status: "1" (usable) or "0".
    void setStatus(const std::string& status);
    const std::string& status() const { return _status; }

    host::ImageView* bgPic() const { return _bgPic; }
    host::Label* moneyL() const { return _moneyL; }
    host::Label* manL() const { return _manL; }
    host::Label* showL() const { return _showL; }
    host::Label* nameL() const { return _nameL; }
    host::Label* timeL() const { return _timeL; }
    const std::shared_ptr<host::Image>& image0() const { return _image0; }
    const std::shared_ptr<host::Image>& image1() const { return _image1; }

    const char* className() const override { return "PyxSuMyCouponCell"; }

private:
    host::ImageView* _bgPic = nullptr;
    host::Label* _moneyL = nullptr;
    host::Label* _manL = nullptr;
    host::Label* _showL = nullptr;
    host::Label* _nameL = nullptr;
    host::Label* _timeL = nullptr;
    std::shared_ptr<PyxSuCouponModel> _model;
    std::string _status;
    std::shared_ptr<host::Image> _image0;
    std::shared_ptr<host::Image> _image1;
};

} // namespace sdk
