/*
 * Takes the shared reachability monitor through start, simulated changes and stop, and checks that
 * the callback hears a status only when it differs from the one before. The monitor outlives the
 * test, so the callback and the simulation are cleared at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/device/ReachabilityMonitor.h"

namespace {

using Monitor = host::ReachabilityMonitor;

TEST(ReachabilityMonitor, WatchesTheKernelAndReportsEachInjectedChangeOnce) {
    Monitor& monitor = Monitor::shared();
    std::vector<Monitor::Status> heard;
    monitor.setCallback([&heard](Monitor::Status status) { heard.push_back(status); });
    std::string reason;
    ASSERT_TRUE(monitor.start(&reason)) << reason;
    EXPECT_TRUE(monitor.isStarted());
    EXPECT_TRUE(monitor.start()) << "starting twice keeps the one watcher";

    // A desktop has no cellular link, so the first state is a change.
    monitor.simulate(Monitor::ReachableViaWWAN);
    monitor.simulate(Monitor::ReachableViaWWAN);
    monitor.simulate(Monitor::NotReachable);
    monitor.simulate(Monitor::ReachableViaWiFi);
    EXPECT_EQ(heard, (std::vector<Monitor::Status>{Monitor::ReachableViaWWAN, Monitor::NotReachable,
                                                   Monitor::ReachableViaWiFi}));
    EXPECT_EQ(monitor.status(), Monitor::ReachableViaWiFi);

    monitor.stop();
    EXPECT_FALSE(monitor.isStarted());
    monitor.stop();
    // The callback writes to the local vector, so it must be gone before this function returns.
    monitor.setCallback(nullptr);
    monitor.resetSimulation();
}

} // namespace
