#pragma once

#include <functional>
#include <optional>
#include <string>

#include "sdk/kits/JsonValue.h"

#include "host/ui/TableViewCell.h"

namespace host {
class Button;
class Label;
} // namespace host

namespace sdk {

// A row of the gift page: an unclaimed pack claims on its button ("Card/receive"); a
// claimed one shows its code and copies it.
class PyxGiftCell : public host::TableViewCell {
public:
    static constexpr double kRowHeight = 120.0;
    static constexpr const char* kClaimPath = "Card/receive";

    explicit PyxGiftCell(std::string reuseIdentifier = {});

    // Builds the nib's views and outlets.
    void buildNib();
    void awakeFromNib() {}

    // Asks the page to reload its list after a claim.
    std::function<void()> doRefrsh;

    void setDic(const JsonValue& dic);
    const JsonValue& dic() const { return _dic; }
    void doBtnClick();

    host::Label* nameL() const { return _nameL; }
    host::Label* showL() const { return _showL; }
    host::Label* timeL() const { return _timeL; }
    host::Button* btn() const { return _btn; }

    void layoutSubviews() override;
    const char* className() const override { return "PyxGiftCell"; }

private:
    host::Label* _nameL = nullptr;
    host::Label* _showL = nullptr;
    host::Label* _timeL = nullptr;
    host::Button* _btn = nullptr;
    host::View* _line = nullptr;
    JsonValue _dic;
    // The claim under way and the pack it is for.
    bool _claiming = false;
    std::optional<std::string> _claimingId;
};

} // namespace sdk
