#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "sdk/kits/DecimalNumber.h"
#include "sdk/pay/PendingOrder.h"
#include "sdk/pay/PyxPayNoticeView.h"
#include "sdk/ui/LayoutConstraint.h"
#include "sdk/ui/PyxBaseVC.h"

namespace host {
class Button;
class Label;
class ScrollView;
class TimerSource;
class View;
} // namespace host

namespace sdk {

class AlipayInfo;
class JsonValue;
class PyxCouponsModel;
class PyxWebPayVC;

// The pay centre: one pending order, the pay methods the server offers this game with the
// player's balances and discount, the coupon choice and the amount to pay. Only one is up
// at a time.
class PyxNewPayVC : public PyxBaseVC {
public:
    // Method codes, as the server lists them (31 and 32 are 5 and 6 by their second route).
    enum PayStyle : unsigned {
        kNone = 0,
        kWxH5 = 1,
        kAlipayH5 = 2,
        kPtb = 3,
        kDjq = 4,
        kGFAlipay = 5,
        kGFWx = 6,
        kStars = 10,
        kGFAlipayTwo = 31,
        kGFWxTwo = 32,
    };

    static constexpr const char* kStoryboard = "PyxNewPayVC";
    static constexpr const char* kMethodsPath = "pay/getPayWayios";
    static constexpr const char* kBadAmount = "金额格式异常";
    static constexpr const char* kRefused = "充值失败";
    static constexpr const char* kFailureCode = "1";
    // The result poll's request, under the base address.
    static constexpr const char* kResultPath = "Pay/getUserSuccess";
    static constexpr const char* kPending = "支付中...";
    static constexpr const char* kPaid = "支付成功";
    static constexpr const char* kUnpaid = "支付失败";
    static constexpr const char* kCancelled = "取消充值";
    static constexpr const char* kNotNotified = "无法通知服务器";
    static constexpr const char* kNotNotifiedCode = "3";
    // The poll: first at once, then every interval, this many requests after the first.
    static constexpr double kPollInterval = 2.0;
    static constexpr int kPollCount = 30;

    // Stores the pending order and presents the page over the key window's root controller.
    // An amount that is not a positive number of at most two decimals, or a second request
    // while a page is up, calls only the failure callback.
    static void loadToPayVCWithroleid(const PendingOrder::Text& roleId, const PendingOrder::Text& serviceId,
                                      const PendingOrder::Text& aliPayMoney,
                                      const PendingOrder::Text& cpExtend,
                                      const PendingOrder::Text& productName,
                                      const PendingOrder::Text& productDesc, PendingOrder::Success success,
                                      PendingOrder::Failure faild);
    // The page now up (from its presentation until it has left the screen), or null.
    static std::shared_ptr<PyxNewPayVC> current();
    // A soft restart ends the game that asked for the order. A page on which nothing is paid
    // yet closes as a cancel the player sees ("取消充值"); one whose payment is under way (an
    // order sent, the web pay page, the result panel) stays, and its result reaches the
    // order's callbacks as it comes.
    static void closeForRestart();
    // An order sent, the web pay page up or the result panel shown.
    bool isPaymentUnderWay() const;
    // Digits with at most two decimals, above 0, and no more digits than the decimal
    // arithmetic holds.
    static bool isPayableAmount(const std::optional<std::string>& amount);

    // "-" subtracts, "*" multiplies; rounded down to cents, plain text without trailing
    // zeros. No number when a text is not one or the operation is another.
    static std::optional<std::string> calculateMoney(const std::string& money, const std::string& money1,
                                                     const std::string& way);
    // "%d平台币": ten coins a yuan, rounded up.
    static std::string coinsText(const std::string& money);

    void setPayStyle(unsigned payStyle);
    void setPayViewWithPayStyle(unsigned payStyle, host::Button* currentBtn);
    void initUI();
    void loadNewData();
    void goToCoupons();
    // What the coupon picker hands back.
    void chooseCoupon(const PyxCouponsModel& coupon);
    void popAction() override;
    bool shouldAutorotate() const override { return false; }

    // The pay button: sends the order of the selected method and follows it to its result.
    // Each order reports once: a success or a panel button reports and closes; a failure
    // that leaves the page open is kept and reported when the page closes, and a page
    // closed with nothing to report reports the cancel.
    void doPay();
    void goToPayWithType(const std::string& type, const std::string& title);
    void goToAlipayAppPay();
    void goToGFWxPay();
    void goToPtbPay();
    void goToDjqPay();
    void goToXinPay();
    // The paid panel at once: nothing is left to pay.
    void payWithFree();
    // (Re)starts the result poll of the order in payment; pause stops it.
    void loadTimer();
    void pause();
    void resume() { loadTimer(); }
    bool isPolling() const { return static_cast<bool>(_timer); }
    // The order number the poll asks about (empty before a web or app payment).
    const std::string& pollOrder() const { return _pollOrder; }
    // The result panel, made on first use; null when its nib gives no panel.
    PyxPayNoticeView* noticeView();
    host::View& coverView();

    // The row actions.
    void doWXPay();
    void doAlipay();
    void doPtbPay();
    void doDjqPay();
    void doGFAlipay();
    void doGFWxPay();
    void doStarsPay();

    unsigned payStyle() const { return _payStyle; }
    unsigned firstSelected() const { return _firstSelected; }
    float discount() const { return _discount; }
    bool isAlipayTwo() const { return _isAlipayTwo; }
    bool isWxpayTwo() const { return _isWxpayTwo; }

    host::Label* productNameL() const { return _productNameL; }
    host::Label* moneyL() const { return _moneyL; }
    host::Label* realMoneyL() const { return _realMoneyL; }
    host::Label* discountL() const { return _discountL; }
    host::Label* remainPtbL() const { return _remainPtbL; }
    host::Label* remainDjqL() const { return _remainDjqL; }
    host::Label* remainXinL() const { return _remainXinL; }
    host::Button* couponsBtn() const { return _couponsBtn; }
    host::Button* payBtn() const { return _payBtn; }
    host::Button* selectedIconBtn() const { return _selectedIconBtn; }
    // The button and the row-height constraint of a method code (null for other codes).
    host::Button* buttonForStyle(unsigned payStyle) const;
    LayoutConstraint* rowHeightForStyle(unsigned payStyle) const;
    LayoutConstraint& infoLeft() const { return *_infoLeft; }
    LayoutConstraint& typeLeft() const { return *_typeLeft; }

    const char* className() const override { return "PyxNewPayVC"; }

    static constexpr double kRowHeight = 50.0;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;

private:
    struct MethodRow;
    void applyMethodList(const JsonValue& reply);
    // The balances and the discount of the method list; false (refused, nothing payable) when
    // one is not a figure in its range.
    bool readMethodAmounts(const JsonValue& reply);
    void refuseAmounts(const std::string& what);
    // The order's figures lie within the price: checked before any order goes out.
    bool amountsHold() const;
    static std::string yuanText(const std::optional<std::string>& amount);
    void showRealMoney();
    std::string discountText() const;
    MethodRow* rowForStyle(unsigned payStyle) const;

    void payWithBalance(bool stars);
    void orderFailed(const JsonValue& message, bool enablePay);
    void openWebPay(const std::string& url, bool official, const std::string& title,
                    const std::string& number);
    void webPayReturned(PyxWebPayVC& page, const std::string& number);
    void startAppPay(const std::shared_ptr<AlipayInfo>& info, const std::string& number);
    // Shows the panel waiting for the server's word on `number`; paid shows `paidStatus`.
    void awaitConfirmation(const std::string& number, const std::string& paidStatus);
    void showPaid(const std::string& status);
    // False when there is no panel to show it on.
    bool showNotice(const std::optional<PyxPayNoticeView::Error>& error, const std::string& status,
                    const std::string& text);
    // The result on the panel, or, with no panel to tap, straight back to the game.
    void showResult(const std::optional<PyxPayNoticeView::Error>& error, const std::string& status,
                    const std::string& text);
    void queryPayResult(const std::string& number, std::function<void(bool paid)> answered);
    void leavePanel(const std::optional<PyxPayNoticeView::Error>& payError,
                    const std::optional<std::string>& payStatus, bool toBox);
    void keepFailure(const std::string& message, const std::string& code);
    void reportSuccess(const std::string& message);
    void reportFailure(const std::string& message, const std::string& code);

    unsigned _payStyle = kNone;
    unsigned _firstSelected = kNone;
    float _discount = 1.0f;
    DecimalNumber _discountFactor = *DecimalNumber::parse("1");
    bool _amountsRefused = false;
    // A soft restart came while the page was on its way up.
    bool _closeWhenShown = false;
    bool _isAlipayTwo = false;
    bool _isWxpayTwo = false;

    std::shared_ptr<host::ScrollView> _scrollView;
    std::shared_ptr<host::View> _infoView;
    std::shared_ptr<host::View> _typeView;
    host::Label* _productNameL = nullptr;
    host::Label* _moneyL = nullptr;
    host::Label* _realMoneyL = nullptr;
    host::Label* _discountL = nullptr;
    host::Label* _remainPtbL = nullptr;
    host::Label* _remainDjqL = nullptr;
    host::Label* _remainXinL = nullptr;
    host::Button* _couponsBtn = nullptr;
    host::Button* _payBtn = nullptr;
    host::Button* _selectedIconBtn = nullptr;
    std::shared_ptr<MethodRow> _rows[7];
    std::unique_ptr<LayoutConstraint> _infoLeft;
    std::unique_ptr<LayoutConstraint> _typeLeft;

    std::shared_ptr<PyxPayNoticeView> _noticeView;
    std::shared_ptr<host::View> _coverView;
    std::shared_ptr<host::TimerSource> _timer;
    std::string _pollOrder;
    std::string _paidStatus = kPaid;
    // The panel shows "支付中..." for _pollOrder.
    bool _awaitingConfirmation = false;
    // Who hears the result, and of which amount.
    PendingOrder _order;
    bool _reported = false;
    // A panel button closes the page and reports itself (maybe after a last poll).
    bool _closingWithResult = false;
    std::optional<std::pair<std::string, std::string>> _lastFailure;
    // A balance order whose answer has not come: a page closed meanwhile leaves the report to
    // that answer, which reaches the order's callbacks through this record.
    struct BalanceOrder {
        PendingOrder order;
        bool pageClosed = false;
    };
    std::shared_ptr<BalanceOrder> _balanceInFlight;
    // The answer of a balance order: to the page while it is open, else to the order itself.
    static void answerBalanceOrder(const std::weak_ptr<host::ViewController>& page,
                                   const std::shared_ptr<BalanceOrder>& sent, bool paid,
                                   const std::string& message, const std::string& code);
    void balanceAnswered(const std::shared_ptr<BalanceOrder>& sent, bool paid, const std::string& message,
                         const std::string& code);
};

} // namespace sdk
