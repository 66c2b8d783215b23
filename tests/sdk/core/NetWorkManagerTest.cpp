// The codec client refuses to send a request whose body cannot be encoded.

#include "sdk/SdkTestSupport.h"

#include "sdk/core/NetWorkManager.h"

using sdk::JsonValue;

TEST(NetWorkManager, ARequestThatCannotBeEncodedFailsInsteadOfGoingOutEmpty) {
    sdktest::sandbox();
    sdktest::FakeAccountServer server;
    ASSERT_TRUE(server.start());
    server.useFromSdk(sdktest::certificates().caFile);
    JsonValue request{JsonValue::Object{{"z", JsonValue(std::string("\xff\xfe not UTF-8"))}}};
    int successes = 0;
    int failures = 0;
    sdk::NetWorkManager::sharedInstance().PostCouponURL(
        "login/dologin", request, [&](const JsonValue&) { ++successes; },
        [&](const sdk::NetError&) { ++failures; });
    ASSERT_TRUE(sdktest::runUntil([&] { return successes + failures > 0; }));
    sdktest::runUntil([] { return false; }, 0.2);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(server.log().empty()) << "nothing reached the server";
}
