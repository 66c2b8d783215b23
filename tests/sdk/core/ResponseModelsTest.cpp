// The reply models: which key fills which field, and the two readings.

#include "sdk/core/GetNotice.h"
#include "sdk/core/LoginResult.h"
#include "sdk/core/NotifyServer.h"
#include "sdk/core/OrderRecords.h"
#include "sdk/core/PayWay.h"
#include "sdk/core/RegisterResult.h"
#include "sdk/core/WeiXinInfo.h"

using sdk::JsonValue;

namespace {

// Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. Bad JSON is
// reported, and the caller still gets a value to go on with.
JsonValue parsed(const std::string& json) {
    JsonValue value;
    EXPECT_TRUE(JsonValue::parse(json, value)) << json;
    return value;
}

} // namespace

TEST(ResponseModels, LoginReadsItsLettersAndTheRealNameSwitch) {
    const auto login = sdk::LoginResult::responseWithDic(parsed(
        R"({"z":1,"b":"u","c":"p","d":"s","e":"t","x":"ok","sid":"S","rz":"1","frz":"true","lmit":3})"));
    EXPECT_EQ(login->code.intValue(), 1);
    EXPECT_EQ(login->userName.text(), "u");
    EXPECT_EQ(login->urserPwd.text(), "p");
    EXPECT_EQ(login->sign.text(), "s");
    // Login takes its message from "x", while registration, checked further down, takes it from
    // "d". The letters belong to one model and cannot be carried over to another.
    EXPECT_EQ(login->mesage.text(), "ok");
    EXPECT_EQ(login->sid.text(), "S");
    EXPECT_TRUE(login->lmitTime.isNumber());
    // Follows "frz" alone. The "rz" in the same reply plays no part, as the loop below shows with
    // replies that hold nothing else.
    EXPECT_TRUE(login->isMustRZ);
    EXPECT_FALSE(login->isck.isPresent());

    // Each entry is pasted into the JSON as it stands, so 1 is a number and "\"1\"" a text. Both
    // spellings have to give the same switch.
    const std::pair<const char*, bool> frz[] = {{"1", true},    {"\"1\"", true},  {"\"true\"", true},
                                                {"0", false},   {"\"0\"", false}, {"\"false\"", false},
                                                {"null", false}};
    for (const auto& c : frz)
        EXPECT_EQ(
            sdk::LoginResult::responseWithDic(parsed(std::string("{\"frz\":") + c.first + "}"))->isMustRZ,
            c.second)
            << c.first;
    EXPECT_FALSE(sdk::LoginResult::responseWithDic(parsed("{}"))->isMustRZ);

    const auto registered =
        sdk::RegisterResult::responseWithDic(parsed(R"({"z":1,"b":"u","d":"m","e":"x"})"));
    EXPECT_EQ(registered->mesage.text(), "m");
    EXPECT_FALSE(registered->sign.isPresent());
    EXPECT_FALSE(registered->sinceTime.isPresent());
}

TEST(ResponseModels, DataFieldsAndTextForms) {
    const auto notice =
        sdk::GetNotice::responseWithDic(parsed(R"({"code":1,"msg":"m","data":{"status":2,"id":9}})"));
    // The status is turned into text whatever it was: the number 2 reads "2", and a missing one
    // reads "(null)" instead of being absent. The notice id keeps its number.
    EXPECT_EQ(notice->status.text(), "2");
    EXPECT_EQ(notice->noticeId.integer(), 9);
    EXPECT_EQ(sdk::GetNotice::responseWithDic(parsed(R"({"data":{}})"))->status.text(), "(null)");
    // A "data" that is a list counts as having no status, not as an error.
    EXPECT_EQ(sdk::GetNotice::responseWithDic(parsed(R"({"data":[1]})"))->status.text(), "(null)");

    EXPECT_EQ(
        sdk::WeiXinInfo::responseWithDic(parsed(R"({"data":{"timestamp":1700000000}})"))->timestamp.text(),
        "1700000000");
    const auto notify = sdk::NotifyServer::responseWithDic(parsed(R"({"z":1,"b":"message","c":"u"})"));
    EXPECT_EQ(notify->messge.text(), "message");
    EXPECT_FALSE(notify->mesage.isPresent());
}

TEST(ResponseModels, ListsKeepTheirOrder) {
    // The stray 5 must not be dropped. It becomes a model with absent fields, so positions in the
    // list still match the reply.
    const auto ways =
        sdk::PayWay::responseWithDic(parsed(R"({"code":1,"data":[{"z":"a","b":"1"},5,{"z":"c"}]})"));
    ASSERT_EQ(ways->data.size(), 3u);
    EXPECT_EQ(ways->data[0]->code.text(), "a");
    EXPECT_FALSE(ways->data[1]->code.isPresent());
    EXPECT_EQ(ways->data[2]->code.text(), "c");
    // With no reply at all this list is empty but usable. OrderRecords differs: its dataArray is
    // null when "data" is not a list, so test it before use.
    EXPECT_TRUE(sdk::PayWay::responseWithDic(JsonValue())->data.empty());

    const auto records = sdk::OrderRecords::responseWithDic(
        parsed(R"({"z":1,"data":[{"z":"o1","b":"6.00","paytype":"ali","create_time":"t","d":"day"}]})"));
    ASSERT_TRUE(records->dataArray);
    ASSERT_EQ(records->dataArray->size(), 1u);
    EXPECT_EQ((*records->dataArray)[0]->Paytype.text(), "ali");
    EXPECT_EQ((*records->dataArray)[0]->creatSinceTime.text(), "t");
    // The reply's "z" is 1, but this model does not take its code from there.
    EXPECT_FALSE(records->code.isPresent());
    EXPECT_FALSE(sdk::OrderRecords::responseWithDic(parsed(R"({"data":{"z":1}})"))->dataArray);
}
