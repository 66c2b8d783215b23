/*
 * Keeps the process-wide order in a function-local static, built on first use.
 */
#include "sdk/pay/PendingOrder.h"

namespace sdk {

PendingOrder& PendingOrder::shared() {
    static PendingOrder order;
    return order;
}

} // namespace sdk
