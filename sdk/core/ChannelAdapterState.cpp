/*
 * Builds the one shared state object on its first use.
 */
#include "sdk/core/ChannelAdapterState.h"

namespace sdk {

ChannelAdapterState& ChannelAdapterState::sharedInstance() {
    static ChannelAdapterState state;
    return state;
}

} // namespace sdk
