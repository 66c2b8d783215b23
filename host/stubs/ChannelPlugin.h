#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/app/ClassRegistry.h"
#include "host/stubs/ChannelCooperation.h"

namespace host {

// A channel's plug-in of the channel aggregation SDK: the class the packaging registers under
// kClassName. The stand-in asks the registered class for its shared instance and hands it
// the game's calls; the plug-in answers through the cooperation object and result records.
class ChannelPlugin {
public:
    static constexpr const char* kClassName = "ChannelAdapter";

    // What the class registry makes for kClassName: the class itself, which gives the one
    // shared plug-in.
    class Class : public Object {
    public:
        virtual ChannelPlugin& defaultChannel() = 0;
    };

    virtual ~ChannelPlugin() = default;

    // Initialisation at start-up with the aggregator's channel configuration.
    virtual int64_t initWithDictionary(const PropertyListValue::Dictionary& config, const void* application,
                                       const PropertyListValue::Dictionary& launchOptions) = 0;
    virtual int64_t login() = 0;
    virtual int64_t logout() = 0;
    virtual void updateRoleInfoWith(const ChannelCooperation::Role& role, bool isCreate) = 0;
    virtual int64_t buyOrderId(const std::string& orderId, const ChannelCooperation::Product& product,
                               const ChannelCooperation::Role& role) = 0;
    virtual void handleOpenURL(const std::string& url) = 0;
    virtual void openURL(const std::string& url, const std::string& sourceApplication,
                         const std::string& annotation) = 0;
    virtual void openURLWithOptions(const std::string& url) = 0;
    virtual unsigned supportedInterfaceOrientationsForWindow() = 0;
    // None when the channel has no code.
    virtual std::optional<std::string> channelCode() = 0;
};

} // namespace host
