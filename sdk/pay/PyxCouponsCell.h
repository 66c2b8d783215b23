#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/ui/TableViewCell.h"

namespace host {
class Button;
class Label;
class View;
} // namespace host

namespace sdk {

class PyxCouponsModel;

// A row of the checkout coupon picker: the coupon on a card with its choose button,
// enabled only for a coupon that can be used now.
class PyxCouponsCell : public host::TableViewCell {
public:
    using CouponsBlock = std::function<void(const std::shared_ptr<PyxCouponsModel>& model)>;

    explicit PyxCouponsCell(std::string reuseIdentifier = {});

    // Builds the nib's views and outlets.
    void buildNib();
    void awakeFromNib();

    // The order's amount the coupon would lower: set before the model. A coupon that does
    // not fit it (Money's checks) cannot be chosen.
    std::optional<std::string> price;
    void setModel(std::shared_ptr<PyxCouponsModel> model);
    const std::shared_ptr<PyxCouponsModel>& model() const { return _model; }
    // The button's action: hands the row's coupon to couponsBlock.
    void btnClick();

    CouponsBlock couponsBlock;

    host::Label* nameL() const { return _nameL; }
    host::Label* couponsL() const { return _couponsL; }
    host::Label* moneyL() const { return _moneyL; }
    host::Label* timeL() const { return _timeL; }
    host::Label* showL() const { return _showL; }
    host::Button* btn() const { return _btn; }

    const char* className() const override { return "PyxCouponsCell"; }

private:
    host::Label* _nameL = nullptr;
    host::Label* _couponsL = nullptr;
    host::Label* _moneyL = nullptr;
    host::Label* _timeL = nullptr;
    host::Label* _showL = nullptr;
    host::Button* _btn = nullptr;
    host::View* _bgView = nullptr;
    std::shared_ptr<PyxCouponsModel> _model;
};

} // namespace sdk
