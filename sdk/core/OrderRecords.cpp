/*
 * Turns the "data" array into a list model whose elements are of the same class: the outer object
 * uses only dataArray, the elements only the record fields.
 */
#include "sdk/core/OrderRecords.h"

namespace sdk {

std::shared_ptr<OrderRecords> OrderRecords::responseWithDic(const JsonValue& dic) {
    auto model = std::make_shared<OrderRecords>();
    const JsonValue& data = dic["data"];
    if (!data.isArray())
        return model;
    // From here on the list exists, so an empty "data" array gives an empty list, while a missing
    // one leaves dataArray without a value.
    model->dataArray.emplace();
    for (const JsonValue& element : data.array()) {
        auto item = std::make_shared<OrderRecords>();
        item->orderID = element["z"];
        item->amount = element["b"];
        item->Paytype = element["paytype"];
        item->creatSinceTime = element["create_time"];
        item->creatTime = element["d"];
        model->dataArray->push_back(std::move(item));
    }
    return model;
}

} // namespace sdk
