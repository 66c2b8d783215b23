#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/kits/JsonValue.h"

#include "host/ui/TextEditingDelegate.h"
#include "host/ui/ViewController.h"

namespace host {
class Button;
class ImageView;
class Label;
class TextField;
class View;
} // namespace host

namespace sdk {

// The platform-coin top-up: six preset amounts or a typed one, paid by the provider's app
// or by the WeChat web pay page; the coin balance is fetched on opening and after a payment.
class PyxSuPtbVC : public host::ViewController, public host::TextEditingDelegate {
public:
    static constexpr const char* kStoryboard = "PyxSuTabBarVC";
    static constexpr const char* kBalancePath = "Ttbpay/getTTB";
    static constexpr const char* kBadAmount = "请输入有效金额";
    static constexpr const char* kSelectedBorder = "#6137E7";

    // Digits with at most one decimal, above 0: the amount as the order takes it ("25" gives
    // "25.0"); none for anything else.
    static std::optional<std::string> typedAmount(const std::string& text);

    // From the opener: "avatar" (a picture address) and "money" (the balance to show first).
    JsonValue dataDic;
    std::function<void(const std::string& balance)> doRefreshBlock;

    void doSelectedPriceBtn(host::Button& button);
    void payTypeBtnClick(host::Button& button);
    void doPay();
    // Queued on the main queue: the balance request and its label.
    void refreshBalance();

    const std::string& money() const { return _money; }
    host::Button* priceBtn() const { return _priceBtn; }
    host::Button* nowBtn() const { return _nowBtn; }
    host::Button* alipayBtn() const { return _alipayBtn; }
    host::Button* wxBtn() const { return _wxBtn; }
    host::Button* payBtn() const { return _payBtn; }
    host::Button* presetButton(int tag) const;
    host::TextField* priceF() const { return _priceF; }
    host::Label* nameL() const { return _nameL; }
    host::Label* ptbL() const { return _ptbL; }
    host::ImageView* iconView() const { return _iconView.get(); }
    host::ImageView* alipayIcon() const { return _alipayIcon.get(); }
    host::ImageView* wxIcon() const { return _wxIcon.get(); }

    void didBeginEditing(host::TextEditor& editor) override;
    bool shouldReturn(host::TextEditor& editor) override;

    const char* className() const override { return "PyxSuPtbVC"; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    void _initUI();
    void endEditing();
    void openWeChatPage(const std::string& url);

    std::shared_ptr<host::ImageView> _iconView;
    std::shared_ptr<host::ImageView> _alipayIcon;
    std::shared_ptr<host::ImageView> _wxIcon;
    std::shared_ptr<host::View> _priceView;
    std::shared_ptr<host::View> _moneyView;
    std::shared_ptr<host::View> _aliView;
    std::shared_ptr<host::View> _wxView;
    host::Label* _nameL = nullptr;
    host::Label* _ptbL = nullptr;
    host::TextField* _priceF = nullptr;
    host::Button* _alipayBtn = nullptr;
    host::Button* _wxBtn = nullptr;
    host::Button* _payBtn = nullptr;
    host::Button* _priceBtn = nullptr;
    host::Button* _nowBtn = nullptr;
    const char* _pricesArr[6] = {"10", "30", "50", "100", "500", "1000"};
    std::string _money;
    bool _isLayout = false;
};

} // namespace sdk
