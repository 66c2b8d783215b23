/*
 * Reads one entry of a booking list into a game record in which gid and downloadnum stay raw JSON
 * values and the other fields become optional texts.
 */
#include "sdk/usercenter/PyxSuOrderModel.h"

namespace sdk {

namespace {

// Numbers are taken as text too, so a gamesize sent as a number is kept.
std::optional<std::string> bookingText(const JsonValue& value) {
    return value.textOrNumber();
}

} // namespace

PyxSuOrderModel::PyxSuOrderModel(const JsonValue& entry)
    : gid(entry["id"]), pic1(bookingText(entry["pic1"])), welfare(bookingText(entry["welfare"])),
      booking(bookingText(entry["booking"])), box_discount(bookingText(entry["box_discount"])),
      downloadnum(entry["downloadnum"]), gamesize(bookingText(entry["gamesize"])),
      gamename(bookingText(entry["gamename"])) {
    // Entries of another kind than text are not tags.
    for (const JsonValue& tag : entry["fuli"].array())
        if (auto text = tag.textOrNumber())
            fuli.push_back(*text);
}

} // namespace sdk
