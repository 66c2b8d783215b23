// The account server's reply models: the input is a JSON reply. Every model reads it
// without failing, and the readings of each field are total.

#include "sdk/core/AlipayInfo.h"
#include "sdk/core/DiscountPayWay.h"
#include "sdk/core/GameDetail.h"
#include "sdk/core/GetMyDiscountResult.h"
#include "sdk/core/GetMyPtbResult.h"
#include "sdk/core/GetNotice.h"
#include "sdk/core/HelpQQAndTel.h"
#include "sdk/core/LoginOut.h"
#include "sdk/core/LoginResult.h"
#include "sdk/core/NotifyServer.h"
#include "sdk/core/OrderRecords.h"
#include "sdk/core/PayWay.h"
#include "sdk/core/PtbPay.h"
#include "sdk/core/QuickPay.h"
#include "sdk/core/RegisterResult.h"
#include "sdk/core/WeiXinInfo.h"
#include "sdk/core/rzResult.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Only reads and drops the results: the point is that each conversion returns, whatever kind of
// JSON value the reply put in the field.
void read(const sdk::PyxBaseResponse& model) {
    (void)model.code.textForm();
    (void)model.code.intValue();
    (void)model.mesage.boolValue();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sdk::JsonValue reply;
    // Input that is not JSON ends here, so the models below see parsed values only, though of any
    // kind: a number or an array as well as an object.
    if (!sdk::JsonValue::parse(std::string(reinterpret_cast<const char*>(data), size), reply))
        return 0;
    // The result is dereferenced unchecked, so every model has to hand back an object even for a
    // reply that fits none of its fields.
    read(*sdk::LoginResult::responseWithDic(reply));
    read(*sdk::RegisterResult::responseWithDic(reply));
    read(*sdk::rzResult::responseWithDic(reply));
    read(*sdk::GetNotice::responseWithDic(reply));
    read(*sdk::LoginOut::responseWithDic(reply));
    read(*sdk::GetMyPtbResult::responseWithDic(reply));
    read(*sdk::GetMyDiscountResult::responseWithDic(reply));
    read(*sdk::PtbPay::responseWithDic(reply));
    read(*sdk::DiscountPayWay::responseWithDic(reply));
    read(*sdk::NotifyServer::responseWithDic(reply));
    read(*sdk::AlipayInfo::responseWithDic(reply));
    read(*sdk::QuickPay::responseWithDic(reply));
    read(*sdk::WeiXinInfo::responseWithDic(reply));
    read(*sdk::HelpQQAndTel::responseWithDic(reply));
    read(*sdk::GameDetail::responseWithDic(reply));
    // Kept in a variable so that the list outlives the loop; the entries are models of their own
    // and are read like the rest.
    const auto ways = sdk::PayWay::responseWithDic(reply);
    for (const auto& way : ways->data)
        read(*way);
    const auto records = sdk::OrderRecords::responseWithDic(reply);
    // A missing array is accepted. One that is there must hold a record for each entry of the
    // reply's data, so no entry may be dropped on the way.
    if (records->dataArray && records->dataArray->size() != reply["data"].array().size())
        std::abort();
    // What was read writes back as JSON that reads again as the same value.
    sdk::JsonValue again;
    if (!sdk::JsonValue::parse(reply.toJson(), again) || again != reply)
        std::abort();
    return 0;
}
