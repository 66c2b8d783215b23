/*
 * Reads one comment or reply from its JSON entry into text fields and raw JSON values, then tells
 * from them whether a pay badge is due and how high the replies header must be.
 */
#include "sdk/usercenter/PyxPingModel.h"

#include "sdk/core/URLEncode.h"

#include "host/device/Screen.h"

namespace sdk {

namespace {

// Numbers become text; a value of another kind becomes empty.
std::string pingText(const JsonValue& value) {
    return value.textOrNumber().value_or("");
}

} // namespace

PyxPingModel::PyxPingModel(const JsonValue& entry)
    : full_name(pingText(entry["full_name"])), content(pingText(entry["content"])),
      createtime(pingText(entry["createtime"])), plpic(pingText(entry["plpic"])),
      avatar(pingText(entry["avatar"])), number_reply(entry["number_reply"]), good(entry["good"]),
      isgood(entry["isgood"]), level(entry["level"]), goldcoin(entry["goldcoin"]), Id(entry["id"]),
      vippic(pingText(entry["vippic"])), paypic(entry["paypic"]) {}

bool PyxPingModel::hasPayBadge() const {
    return paypic.isObject() && !paypic.object().empty();
}

double PyxPingModel::headH() {
    // Zero means not measured yet; a measured height includes kHeadExtra, so even an empty text is
    // measured once.
    if (_headH != 0.0)
        return _headH;
    const double width = host::Screen::main().boundsWidth() - 32;
    _headH = URLEncode::getHeightWithText(content, width, kHeadFontSize) + kHeadExtra;
    return _headH;
}

} // namespace sdk
