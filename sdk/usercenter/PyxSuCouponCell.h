#pragma once

#include <memory>
#include <string>

#include "host/ui/TableViewCell.h"

namespace host {
class ImageView;
class Label;
} // namespace host

namespace sdk {

class PyxSuCouponModel;

// A row of the coupon centre: the coupon card with its amount, threshold, game and
// validity.
class PyxSuCouponCell : public host::TableViewCell {
public:
    static constexpr double kRowHeight = 110.0;

    explicit PyxSuCouponCell(std::string reuseIdentifier = {});

    // Builds the nib's views and outlets.
    void buildNib();
    void awakeFromNib();

    void setModel(std::shared_ptr<PyxSuCouponModel> model);
    const std::shared_ptr<PyxSuCouponModel>& model() const { return _model; }

    host::ImageView* bgPic() const { return _bgPic; }
    host::Label* moneyL() const { return _moneyL; }
    host::Label* manL() const { return _manL; }
    host::Label* showL() const { return _showL; }
    host::Label* timeL() const { return _timeL; }

    const char* className() const override { return "PyxSuCouponCell"; }

private:
    host::ImageView* _bgPic = nullptr;
    host::Label* _moneyL = nullptr;
    host::Label* _manL = nullptr;
    host::Label* _showL = nullptr;
    host::Label* _timeL = nullptr;
    std::shared_ptr<PyxSuCouponModel> _model;
};

} // namespace sdk
