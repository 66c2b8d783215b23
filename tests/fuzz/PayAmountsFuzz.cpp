// The pay centre's readings of amounts from the game and the server, and the top-up page's
// reading of a typed amount: the input is two texts split at the first newline. Every
// reading is total, and what reads as a number reads back as the same number from its text.

#include "sdk/kits/DecimalNumber.h"
#include "sdk/pay/PyxNewPayVC.h"
#include "sdk/pay/PyxSuPtbVC.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void roundTrip(const std::string& text) {
    const std::optional<sdk::DecimalNumber> number = sdk::DecimalNumber::parse(text);
    if (!number)
        return;
    const std::optional<sdk::DecimalNumber> again = sdk::DecimalNumber::parse(number->text());
    if (!again || again->text() != number->text())
        std::abort();
    (void)number->ceilingOfTenfold();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string left = input.substr(0, split);
    const std::string right = split == std::string::npos ? std::string() : input.substr(split + 1);
    roundTrip(left);
    roundTrip(right);
    // A payable amount is always a number above 0.
    if (sdk::PyxNewPayVC::isPayableAmount(left)) {
        const std::optional<sdk::DecimalNumber> amount = sdk::DecimalNumber::parse(left);
        if (!amount || amount->isNegative() || amount->text() == "0")
            std::abort();
    }
    // A typed amount that is taken has exactly one decimal and a digit other than 0, and is
    // the same number as typed wherever the decimal arithmetic holds both.
    if (const std::optional<std::string> typed = sdk::PyxSuPtbVC::typedAmount(left)) {
        const std::size_t point = typed->find('.');
        if (point == std::string::npos || point + 2 != typed->size() ||
            typed->find_first_of("123456789") == std::string::npos)
            std::abort();
        const std::optional<sdk::DecimalNumber> sent = sdk::DecimalNumber::parse(*typed);
        const std::optional<sdk::DecimalNumber> read = sdk::DecimalNumber::parse(left);
        if (sent && read && sent->text() != read->text())
            std::abort();
    }
    for (const char* way : {"-", "*", "/"}) {
        const std::optional<std::string> result = sdk::PyxNewPayVC::calculateMoney(left, right, way);
        if (result) {
            roundTrip(*result);
            (void)sdk::PyxNewPayVC::coinsText(*result);
        }
    }
    return 0;
}
