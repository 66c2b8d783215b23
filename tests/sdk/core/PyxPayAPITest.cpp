// The payment senders against the fake account server: the two key layouts, the status
// readings and the failure values.

#include "sdk/SdkTestSupport.h"

#include "sdk/core/AlipayInfo.h"
#include "sdk/core/DiscountPayWay.h"
#include "sdk/core/GetMyPtbResult.h"
#include "sdk/core/NotifyServer.h"
#include "sdk/core/PtbPay.h"
#include "sdk/core/PyxPayAPI.h"
#include "sdk/core/ShareVale.h"

#include "host/device/DeviceIdentifiers.h"
#include "host/storage/Settings.h"

#include <set>

using sdk::JsonValue;
using sdk::PyxPayAPI;
using sdk::ShareVale;
using sdk::Text;

namespace {

constexpr const char* kPayer = "payer";

// What one sender's callbacks saw.
struct PayOutcome {
    // Counts success and failure callbacks alike, so wait() has one number to watch and a test can
    // demand exactly one answer per request.
    int calls = 0;
    bool succeeded = false;
    // Which fields get filled depends on the callback: a signed order sets only url, a notify
    // reply sets url and message, a balance payment sets message and code.
    JsonValue message;
    JsonValue code;
    JsonValue url;
};

class PyxPayAPITest : public ::testing::Test {
protected:
    sdktest::FakeAccountServer server;

    // A failed start ends SetUp at the ASSERT, and gtest then skips the test body, so no sender
    // runs without a server behind it.
    void SetUp() override {
        sdktest::sandbox();
        ASSERT_TRUE(server.start());
        server.useFromSdk(sdktest::certificates().caFile);
        ShareVale& store = ShareVale::sharedInstance();
        // Both names come back in the requests: the key layout test looks for the payer under "c"
        // or "f" and for the sub-user under "tr".
        store.setUserName(std::string(kPayer));
        store.setSubUserName(std::string("sub-7"));
    }

    // The store is one object shared by the whole process, so a user name left in it would still
    // be there for the next test.
    void TearDown() override { ShareVale::sharedInstance().setUserName(std::nullopt); }

    // Keeps the order of the server's log. The key layout test depends on that: entry 0 is the
    // send with a coupon, entry 1 the one without. A path that was never requested gives an empty
    // vector, so check the size before indexing.
    std::vector<JsonValue> requestsOf(const std::string& path) {
        std::vector<JsonValue> found;
        for (const JsonValue& entry : server.log())
            if (entry["path"].text() == path)
                found.push_back(entry["request"]);
        return found;
    }

    // Queues one prepared answer for a path. Several for the same path are used up in turn, one
    // per request, as the four getPayWayios answers show. The order is taken by value because the
    // path is written into it.
    void script(const std::string& path, JsonValue order) {
        order.set("path", path);
        ASSERT_TRUE(server.control("next", order));
    }

    // Sets a state for the payer, not for one path: a single "refuse" is enough to make all eight
    // senders fail.
    void payControl(JsonValue order) {
        order.set("name", kPayer);
        ASSERT_TRUE(server.control("pay", order));
    }

    // False means that no callback came before runUntil gave up.
    static bool wait(const PayOutcome& o) {
        if (!sdktest::runUntil([&] { return o.calls > 0; }))
            return false;
        // The condition never holds, so the loop keeps running for the whole 0.1 limit. A second
        // callback for the same request would show up here as calls == 2.
        sdktest::runUntil([] { return false; }, 0.1);
        return true;
    }

    // The callbacks made here and below hold the outcome by reference, so it has to outlive the
    // request. Tests therefore wait before an outcome leaves its scope.
    static PyxPayAPI::Failure failure(PayOutcome& o) {
        return [&o](const JsonValue& message) {
            ++o.calls;
            o.message = message;
        };
    }
    // Used by the three senders at indexes 3 to 5, whose failures carry a code beside the message,
    // such as 2 for a refusal.
    static PyxPayAPI::CodedFailure codedFailure(PayOutcome& o) {
        return [&o](const JsonValue& message, const JsonValue& code) {
            ++o.calls;
            o.message = message;
            o.code = code;
        };
    }
    // The model has both messge and mesage. The text of a successful order is in messge, so
    // reading the other one would leave the message absent.
    static PyxPayAPI::NotifySuccess notified(PayOutcome& o) {
        return [&o](std::shared_ptr<sdk::NotifyServer> model) {
            ++o.calls;
            o.succeeded = true;
            o.url = model->url;
            o.message = model->messge;
        };
    }
    // Stores the signed order string in url, so tests look in the same field for whatever the app
    // must open or pass on.
    static PyxPayAPI::AlipaySuccess signedOrder(PayOutcome& o) {
        return [&o](std::shared_ptr<sdk::AlipayInfo> model) {
            ++o.calls;
            o.succeeded = true;
            o.url = model->signStr;
        };
    }
    // PtbPay, DiscountPayWay and GetMyPtbResult are separate types that share the member names
    // mesage and code. A template serves them all, and a model without either member fails to
    // compile.
    template <class Model> static std::function<void(std::shared_ptr<Model>)> paid(PayOutcome& o) {
        return [&o](std::shared_ptr<Model> model) {
            ++o.calls;
            o.succeeded = true;
            o.message = model->mesage;
            o.code = model->code;
        };
    }

    // Each of the eight senders once, the order ones with or without a coupon.
    void sendEveryOrder(const Text& cid, PayOutcome (&o)[8]) {
        // The values all differ, so two swapped arguments show up as a wrong value under some key.
        // Name and description differ only by the leading 60 and must not be mixed up.
        const Text money("100"), real("90"), order("ORD-1"), discount("0.90"), role("role-3"), zone("zone-4"),
            name("钻石"), desc("60钻石"), extra("cp-extra");
        // The index of each sender is fixed, since the tests check them in groups: 0 to 2 create
        // orders, 3 to 5 pay from a balance, 6 and 7 buy coins. This is the only sender that is
        // handed its payment type, which must come out as "z".
        PyxPayAPI::doH5PayWithMoney(money, real, cid, order, discount, std::string("zfb"), role, zone, name,
                                    desc, extra, notified(o[0]), failure(o[0]));
        // The route is an argument here and in the WeChat call below. The key layout test expects
        // these two constants to lead to Alipayapp/apppayios and Wxh5other/h5pay.
        PyxPayAPI::doAlipayAppPayWithMoney(money, real, cid, order, discount, role, zone, name, desc, extra,
                                           PyxPayAPI::kAlipayAppPath, signedOrder(o[1]), failure(o[1]));
        PyxPayAPI::doWxPayWithMoney(money, real, cid, order, discount, role, zone, name, desc, extra,
                                    PyxPayAPI::kWeChatAltPath, notified(o[2]), failure(o[2]));
        PyxPayAPI::doPtbPayWithMoney(money, real, cid, order, discount, role, zone, name, desc, extra,
                                     paid<sdk::PtbPay>(o[3]), codedFailure(o[3]));
        // This sender and the next take no order number and no discount, which is why their table
        // rows expect no "xx".
        PyxPayAPI::doDjqPayWithMoney(money, real, cid, role, zone, name, desc, extra,
                                     paid<sdk::DiscountPayWay>(o[4]), codedFailure(o[4]));
        PyxPayAPI::doStarsPayWithMoney(money, real, cid, role, zone, name, desc, extra,
                                       paid<sdk::DiscountPayWay>(o[5]), codedFailure(o[5]));
        // The last two take nothing but the amount, so the coupon makes no difference to what they
        // send.
        PyxPayAPI::doBuyPtbByAlipayWithMoney(money, signedOrder(o[6]), failure(o[6]));
        PyxPayAPI::doBuyPtbByWxWithMoney(money, notified(o[7]), failure(o[7]));
        // All eight requests are started before the first wait, so they may be in flight together
        // and their callbacks may come in any order.
        for (PayOutcome& each : o)
            ASSERT_TRUE(wait(each));
    }
};

} // namespace

TEST_F(PyxPayAPITest, EachOperationSendsItsKeyLayout) {
    // The coupon round has to come first, because the log is later read by position.
    PayOutcome withCoupon[8], without[8];
    sendEveryOrder(std::string("c-55"), withCoupon);
    sendEveryOrder(std::nullopt, without);
    for (const PayOutcome* o : {withCoupon, without})
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(o[i].succeeded) << i << " " << o[i].message.textForm();

    ShareVale& store = ShareVale::sharedInstance();
    const std::string advertising = host::DeviceIdentifiers::advertising(host::Settings::standard());
    // A value missing from the store becomes "?", so a comparison fails with a readable message
    // where reading an empty optional would be undefined.
    const std::string user = kPayer, app = store.appID().value_or("?"), game = store.gameID().value_or("?"),
                      channel = store.chanelid().value_or("?");
    using Values = std::vector<std::pair<const char*, std::string>>;
    // Shared by the three order-creating routes. "z" and "cid" are left out because they vary by
    // route and by round. With both added, a coupon request has 16 + 2 = 18 keys.
    const Values creating = {{"p", "100"},       {"xx", "0.90"},  {"b", "90"},       {"c", user},
                             {"d", "role-3"},    {"e", "zone-4"}, {"f", game},       {"x", "ORD-1"},
                             {"y", "60钻石"},    {"j", app},      {"k", channel},    {"tr", "sub-7"},
                             {"h", advertising}, {"l", "钻石"},   {"n", "cp-extra"}, {"os", "ios"}};
    // The same letters carry other things here: "c" is the advertising identifier where the layout
    // above has the user, and "x" is the role where that one has the order number. Don't merge the
    // two tables.
    const Values balance = {{"p", "100"},    {"b", "90"},   {"c", advertising}, {"d", app},
                            {"e", channel},  {"f", user},   {"x", "role-3"},    {"y", "cp-extra"},
                            {"j", game},     {"k", "钻石"}, {"tr", "sub-7"},    {"h", "zone-4"},
                            {"l", "60钻石"}, {"os", "ios"}};
    struct Row {
        const char* path;
        const char* payType;
        // Points at one of the two tables above. The address also tells the layouts apart further
        // down, so a copied table would break those comparisons.
        const Values* values;
        bool discount;
    };
    const Row rows[] = {
        {"H5pay/pay", "zfb", &creating, true},        {"Alipayapp/apppayios", "zfb", &creating, true},
        {"Wxh5other/h5pay", "wx", &creating, true},   {"Ttbpaynew/ttbnew", "ptb", &balance, true},
        {"Ttbpaynew/djqpay", "djq", &balance, false}, {"Ttbpaynew/starcoinpay", "xb", &balance, false},
    };
    for (const Row& row : rows) {
        const std::vector<JsonValue> sent = requestsOf(row.path);
        // Stops the test on any other count, since entries 0 and 1 are both indexed below.
        ASSERT_EQ(sent.size(), 2u) << row.path;
        std::set<std::string> expectedKeys = {"z", "cid"};
        for (const auto& [key, value] : *row.values) {
            if (std::string(key) == "xx" && !row.discount)
                continue;
            expectedKeys.insert(key);
            EXPECT_EQ(sent[0][key].text(), value) << row.path << " " << key;
        }
        // Of the balance routes only Ttbpaynew/ttbnew sends the discount. It is added here, giving
        // 14 + 2 + 1 = 17 keys against 16 for the other two.
        if (row.values == &balance && row.discount) {
            expectedKeys.insert("xx");
            EXPECT_EQ(sent[0]["xx"].text(), "0.90") << row.path;
        }
        EXPECT_EQ(sent[0]["z"].text(), row.payType) << row.path;
        EXPECT_EQ(sent[0]["cid"].text(), "c-55") << row.path;
        // Comparing whole key sets catches an unexpected extra key as well as a missing one, which
        // the value checks above cannot do.
        std::set<std::string> keys, keysWithout;
        for (const auto& entry : sent[0].object())
            keys.insert(entry.first);
        for (const auto& entry : sent[1].object())
            keysWithout.insert(entry.first);
        EXPECT_EQ(keys, expectedKeys) << row.path;
        // Without a coupon the key itself must be missing, not sent with an empty value.
        expectedKeys.erase("cid");
        EXPECT_EQ(keysWithout, expectedKeys) << row.path;
        // The coin payment takes an order number and never sends it.
        for (const JsonValue& request : sent)
            EXPECT_EQ(request.toJson().find("ORD-1") == std::string::npos, row.values == &balance)
                << row.path;
    }
    for (const char* path : {"Alipay/alipay", "Wxh5ptb/wxpay"}) {
        const std::vector<JsonValue> sent = requestsOf(path);
        ASSERT_FALSE(sent.empty()) << path;
        std::set<std::string> keys;
        for (const auto& entry : sent[0].object())
            keys.insert(entry.first);
        // The coin purchases have a layout of their own: no role, zone, coupon or sub-user, and
        // the amount goes under "b" instead of "p".
        EXPECT_EQ(keys, (std::set<std::string>{"z", "b", "c", "os", "h", "j", "k"})) << path;
        EXPECT_EQ(sent[0]["b"].text(), "100") << path;
        EXPECT_EQ(sent[0]["h"].text(), advertising) << path;
        EXPECT_EQ(sent[0]["os"].text(), "ios") << path;
    }
    EXPECT_EQ(requestsOf("Alipay/alipay")[0]["z"].text(), "zfb");
    EXPECT_EQ(requestsOf("Wxh5ptb/wxpay")[0]["z"].text(), "wx");
    // What each success hands over.
    // Web orders lead to this server's pay page; app orders carry the provider's order string.
    const std::string page = server.baseURL() + "Pay/page?order=";
    // rfind with start 0 can match only at the very beginning, so a result of 0 means that the
    // address starts with the page.
    EXPECT_EQ(without[0].url.text().rfind(page, 0), 0u);
    EXPECT_EQ(without[0].message.text(), "下单成功");
    EXPECT_NE(without[1].url.text().find("&notify_url=\"" + server.baseURL() + "Pay/notify\""),
              std::string::npos);
    EXPECT_EQ(without[2].url.text().rfind(page, 0), 0u);
    EXPECT_EQ(without[3].message.text(), "支付成功");
    EXPECT_NE(without[6].url.text().find("out_trade_no="), std::string::npos);
}

TEST_F(PyxPayAPITest, CoveredRefusedAndBrokenRepliesGiveTheirFailureValues) {
    // The covered amount: exactly "11" from the three order-creating routes.
    payControl(JsonValue(JsonValue::Object{{"covered", JsonValue(true)}}));
    PayOutcome covered[8];
    sendEveryOrder(std::nullopt, covered);
    // For these senders the text "11" is the whole failure value: a caller recognises a fully
    // covered amount by the message alone.
    for (int i : {0, 1, 2}) {
        EXPECT_FALSE(covered[i].succeeded) << i;
        EXPECT_EQ(covered[i].message, JsonValue("11")) << i;
    }
    // The balance senders split the same case in two: readable text in the message and 11 in the
    // code.
    for (int i : {3, 4, 5}) {
        EXPECT_EQ(covered[i].message.text(), "无需支付") << i;
        EXPECT_EQ(covered[i].code.textForm(), "11") << i;
    }

    payControl(JsonValue(JsonValue::Object{{"refuse", JsonValue("余额不足")}}));
    PayOutcome refused[8];
    sendEveryOrder(std::nullopt, refused);
    // The server's own refusal text must arrive unchanged, whichever route was asked.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(refused[i].calls, 1) << i;
        EXPECT_FALSE(refused[i].succeeded) << i;
        EXPECT_EQ(refused[i].message.text(), "余额不足") << i;
    }
    for (int i : {3, 4, 5})
        EXPECT_EQ(refused[i].code.textForm(), "2") << i;

    // No reply dictionary: the official WeChat route says so; the others read no status.
    for (const char* path : {"H5pay/pay", "Wxh5other/h5pay", "Ttbpaynew/djqpay"})
        script(path, JsonValue(JsonValue::Object{{"raw", JsonValue("")}}));
    // A transfer cut short is the client failure.
    for (const char* path : {"Alipayapp/apppayios", "Ttbpaynew/ttbnew", "Ttbpaynew/starcoinpay",
                             "Alipay/alipay", "Wxh5ptb/wxpay"})
        script(path, JsonValue(JsonValue::Object{{"cut", JsonValue(true)}}));
    // Three raw and five cut answers make eight, one for each sender, so none gets a normal reply
    // in this round.
    PayOutcome broken[8];
    sendEveryOrder(std::nullopt, broken);
    for (PayOutcome& o : broken) {
        EXPECT_EQ(o.calls, 1);
        EXPECT_FALSE(o.succeeded);
    }
    // Index 0 and index 4 got a raw answer and still report a failure, but with an absent message.
    // A caller must be ready for that.
    EXPECT_FALSE(broken[0].message.isPresent());
    EXPECT_EQ(broken[1].message.text(), "服务器错误");
    EXPECT_EQ(broken[2].message.text(), "服务器错误");
    EXPECT_EQ(broken[3].message.text(), "服务器错误");
    // A client failure brings its own code, 501, where the sender has a coded callback.
    EXPECT_EQ(broken[3].code.text(), "501");
    EXPECT_FALSE(broken[4].message.isPresent());
    EXPECT_EQ(broken[5].message.text(), "服务器错误");
    EXPECT_EQ(broken[5].code.text(), "501");
    EXPECT_EQ(broken[6].message.text(), "服务器错误");
    EXPECT_EQ(broken[7].message.text(), "服务器错误");
}

TEST_F(PyxPayAPITest, QueriesReadTheirStatusAsText) {
    // Wraps a body under the key with which the fake server is told to answer with exactly that
    // body.
    auto reply = [](JsonValue value) { return JsonValue(JsonValue::Object{{"reply", std::move(value)}}); };
    // The Alipay web method's "d", the first one listed.
    script(
        "pay/getPayWayios",
        reply(JsonValue(JsonValue::Object{
            {"code", JsonValue("1")},
            {"data", JsonValue(JsonValue::Array{
                         JsonValue(JsonValue::Object{{"z", JsonValue(1)}, {"d", JsonValue("wx-web")}}),
                         JsonValue(JsonValue::Object{{"z", JsonValue("2")}, {"d", JsonValue("ali-web")}}),
                         JsonValue(JsonValue::Object{{"z", JsonValue(2)}, {"d", JsonValue("later")}})})}})));
    // Listed without method 2, refused, and not reached.
    script("pay/getPayWayios",
           reply(JsonValue(JsonValue::Object{
               {"code", JsonValue(1)},
               {"msg", JsonValue("暂无支付宝")},
               {"data", JsonValue(JsonValue::Array{JsonValue(JsonValue::Object{{"z", JsonValue(1)}})})}})));
    script("pay/getPayWayios",
           reply(JsonValue(JsonValue::Object{{"code", JsonValue(0)}, {"msg", JsonValue("未开放")}})));
    script("pay/getPayWayios", JsonValue(JsonValue::Object{{"cut", JsonValue(true)}}));
    std::vector<std::pair<bool, JsonValue>> seen;
    for (int i = 0; i < 4; ++i) {
        // Lives for one pass only, and the callbacks refer to it, so the wait below must finish
        // first. It also keeps the requests in step with the queued answers.
        PayOutcome o;
        PyxPayAPI::GetPayWayssuccess(
            [&](const JsonValue& value) {
                ++o.calls;
                o.succeeded = true;
                o.message = value;
            },
            failure(o));
        ASSERT_TRUE(wait(o)) << i;
        EXPECT_EQ(o.calls, 1) << i;
        seen.emplace_back(o.succeeded, o.message);
    }
    // The first entry has "z" 1 and is passed over. The second has the text "2" and matches, so
    // the number 2 in the third is never reached. The status "1" passes as text too.
    EXPECT_EQ(seen[0], std::make_pair(true, JsonValue("ali-web")));
    // The status was 1, yet no entry had method 2, so the reply's own message becomes the failure.
    EXPECT_EQ(seen[1], std::make_pair(false, JsonValue("暂无支付宝")));
    EXPECT_EQ(seen[2], std::make_pair(false, JsonValue("未开放")));
    // An unreachable server has a different text here than in the payment senders, which say
    // 服务器错误.
    EXPECT_EQ(seen[3], std::make_pair(false, JsonValue("无法连接服务器")));
    const JsonValue sent = requestsOf("pay/getPayWayios")[0];
    EXPECT_EQ(sent["os"].text(), "ios");
    EXPECT_EQ(sent["z"].text(), ShareVale::sharedInstance().appID().value_or("?"));

    // The text reading: "z" 1 as a number passes, " 1" does not; an absent field goes as "".
    script("Ttbpay/getTTB", reply(JsonValue(JsonValue::Object{{"z", JsonValue(1)}, {"b", JsonValue("88")}})));
    // This answer is queued second and so belongs to the second query. Its "c" holds the text
    // expected as the failure message.
    script("Ttbpay/getTTB",
           reply(JsonValue(JsonValue::Object{{"z", JsonValue(" 1")}, {"c", JsonValue("no")}})));
    // Removes the user before both queries, to see what the request carries under "b" when nobody
    // is signed in.
    ShareVale::sharedInstance().setUserName(std::nullopt);
    PayOutcome first, second;
    PyxPayAPI::GetMyPtbMoneyWithsuccess(paid<sdk::GetMyPtbResult>(first), failure(first));
    ASSERT_TRUE(wait(first));
    PyxPayAPI::GetMyPtbMoneyWithsuccess(paid<sdk::GetMyPtbResult>(second), failure(second));
    ASSERT_TRUE(wait(second));
    EXPECT_TRUE(first.succeeded);
    EXPECT_FALSE(second.succeeded);
    EXPECT_EQ(second.message.text(), "no");
    EXPECT_EQ(requestsOf("Ttbpay/getTTB")[0]["b"], JsonValue(""));
}
