/*
 * Derives reachability from the kernel's default routes and tells the callback when it changes.
 * status() answers with the simulated state if there is one, otherwise it gathers the
 * default-route interfaces and lets statusOf() judge them. start() records a baseline and launches
 * watch(), which asks for the status again after each burst of netlink messages and passes it to
 * report(), where repeats are dropped. simulate() goes through the same report(), so both sources
 * share _reported. stop() wakes the thread through a pipe and joins it.
 */
#include "host/device/ReachabilityMonitor.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

#include "host/app/Failure.h"

namespace host {

namespace {

// Interface indexes of the main table's default unicast routes of one address family.
void collectDefaultRoutes(int family, std::set<unsigned>& indexes) {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return;
    struct {
        nlmsghdr header;
        rtmsg route;
    } request = {};
    // The length covers the netlink header and the rtmsg after it; the dump flag below asks for
    // the whole list of routes, not a single one.
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.route.rtm_family = static_cast<unsigned char>(family);
    if (send(fd, &request, request.header.nlmsg_len, 0) < 0) {
        close(fd);
        return;
    }
    // Aligned because the bytes are read in place as nlmsghdr. One dump can span several recv
    // calls, so the outer loop runs until an end or error message arrives.
    alignas(nlmsghdr) char buffer[16384];
    bool done = false;
    while (!done) {
        const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        // A failed read ends the dump, and the indexes gathered so far stay in the set.
        if (got <= 0)
            break;
        int left = static_cast<int>(got);
        // The header fits what is left (what NLMSG_OK checks, without its mixed-sign compare).
        auto fits = [&left](const nlmsghdr* header) {
            return left >= static_cast<int>(sizeof(nlmsghdr)) && header->nlmsg_len >= sizeof(nlmsghdr) &&
                   header->nlmsg_len <= static_cast<unsigned>(left);
        };
        for (nlmsghdr* header = reinterpret_cast<nlmsghdr*>(buffer); fits(header);
             header = NLMSG_NEXT(header, left)) {
            if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            if (header->nlmsg_type != RTM_NEWROUTE)
                continue;
            const rtmsg* route = static_cast<const rtmsg*>(NLMSG_DATA(header));
            // A destination prefix of length 0 matches every address, which makes a default route.
            // The unicast test leaves out types such as unreachable or blackhole, which carry no
            // traffic.
            if (route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST)
                continue;
            // rtm_table is one byte wide, so an RTA_TABLE attribute, which holds the full 32-bit
            // table id, overrides it when present.
            unsigned table = route->rtm_table;
            unsigned index = 0;
            int attributesLeft = static_cast<int>(RTM_PAYLOAD(header));
            for (const rtattr* attribute = RTM_RTA(route); RTA_OK(attribute, attributesLeft);
                 attribute = RTA_NEXT(attribute, attributesLeft)) {
                if (attribute->rta_type == RTA_TABLE && RTA_PAYLOAD(attribute) >= sizeof(unsigned))
                    std::memcpy(&table, RTA_DATA(attribute), sizeof(unsigned));
                else if (attribute->rta_type == RTA_OIF && RTA_PAYLOAD(attribute) >= sizeof(unsigned))
                    std::memcpy(&index, RTA_DATA(attribute), sizeof(unsigned));
            }
            // Index 0 is no valid interface; it remains when the route had no RTA_OIF attribute.
            if (table == RT_TABLE_MAIN && index != 0)
                indexes.insert(index);
        }
    }
    close(fd);
}

// A name such as "wwan0" is accepted without touching sysfs. Other names depend on the DEVTYPE
// line of the device's uevent file; if that cannot be opened, the loop reads nothing and the
// answer is false.
bool isWirelessWan(const std::string& name) {
    if (name.compare(0, 4, "wwan") == 0)
        return true;
    std::ifstream uevent("/sys/class/net/" + name + "/uevent");
    std::string line;
    while (std::getline(uevent, line))
        if (line == "DEVTYPE=wwan")
            return true;
    return false;
}

} // namespace

ReachabilityMonitor& ReachabilityMonitor::shared() {
    static ReachabilityMonitor monitor;
    return monitor;
}

// Destroying a std::thread that is still joinable would terminate the process, so the watcher is
// joined first.
ReachabilityMonitor::~ReachabilityMonitor() {
    stop();
}

void ReachabilityMonitor::setCallback(Callback callback) {
    std::lock_guard<std::mutex> lock(_mutex);
    _callback = std::move(callback);
}

// With wwan0 and eth0 both up the result is ReachableViaWiFi, whatever their order; with eth0 down
// it is ReachableViaWWAN. An empty list gives NotReachable.
ReachabilityMonitor::Status ReachabilityMonitor::statusOf(const std::vector<Interface>& interfaces) {
    Status status = NotReachable;
    for (const Interface& interface : interfaces) {
        if (!interface.up)
            continue;
        // Any other link wins over a cellular one, as the phone prefers WiFi.
        if (!interface.wireless)
            return ReachableViaWiFi;
        status = ReachableViaWWAN;
    }
    return status;
}

std::vector<ReachabilityMonitor::Interface> ReachabilityMonitor::defaultRouteInterfaces() {
    // A set, so an interface with both an IPv4 and an IPv6 default route is listed once.
    std::set<unsigned> indexes;
    collectDefaultRoutes(AF_INET, indexes);
    collectDefaultRoutes(AF_INET6, indexes);
    std::vector<Interface> interfaces;
    if (indexes.empty())
        return interfaces;
    std::set<std::string> running;
    ifaddrs* list = nullptr;
    // If this call fails, running stays empty and each interface below is returned as not up.
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
            if (entry->ifa_name && (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING))
                running.insert(entry->ifa_name);
        freeifaddrs(list);
    }
    for (const unsigned index : indexes) {
        char name[IF_NAMESIZE] = {};
        // The interface may have vanished since its route was read.
        if (if_indextoname(index, name) == nullptr)
            continue;
        interfaces.push_back(Interface{name, running.count(name) > 0, isWirelessWan(name)});
    }
    return interfaces;
}

ReachabilityMonitor::Status ReachabilityMonitor::status() const {
    {
        // The lock covers just the simulated value; the kernel queries run without it.
        std::lock_guard<std::mutex> lock(_mutex);
        if (_simulated)
            return *_simulated;
    }
    return statusOf(defaultRouteInterfaces());
}

void ReachabilityMonitor::report(Status status) {
    Callback callback;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_reported && *_reported == status)
            return;
        _reported = status;
        // Copied so that the callback runs unlocked and may itself call status() or setCallback().
        callback = _callback;
    }
    if (callback)
        callback(status);
}

void ReachabilityMonitor::simulate(Status status) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _simulated = status;
        // Without a baseline, a first simulated NotReachable counts as no change and stays silent,
        // while a first ReachableViaWiFi is reported.
        if (!_reported)
            _reported = NotReachable;
    }
    report(status);
}

void ReachabilityMonitor::resetSimulation() {
    std::lock_guard<std::mutex> lock(_mutex);
    _simulated.reset();
    _reported.reset();
}

bool ReachabilityMonitor::start(std::string* reason) {
    if (_started)
        return true;
    {
        // status() locks _mutex itself, so it has to finish before the lock below. Its result is
        // the baseline, so starting alone does not call the callback.
        const Status now = status();
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_reported)
            _reported = now;
    }
    // Non-blocking, because watch() drains the socket until recv fails; a blocking socket would
    // hang there and miss the wake byte.
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0)
        return fail(reason, std::string("netlink socket: ") + std::strerror(errno));
    sockaddr_nl address = {};
    address.nl_family = AF_NETLINK;
    address.nl_groups =
        RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        const std::string text = std::string("netlink bind: ") + std::strerror(errno);
        close(fd);
        return fail(reason, text);
    }
    if (pipe2(_wake, O_CLOEXEC) != 0) {
        const std::string text = std::string("pipe: ") + std::strerror(errno);
        close(fd);
        return fail(reason, text);
    }
    _started = true;
    // From here the thread owns fd and closes it when it ends; the pipe ends stay with stop().
    _thread = std::thread(&ReachabilityMonitor::watch, this, fd, _wake[0]);
    return true;
}

void ReachabilityMonitor::stop() {
    if (!_started)
        return;
    const char byte = 0;
    while (write(_wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    // The pipe is closed only after the join, since the thread polls its read end until then. The
    // join also means stop() must not be called from a callback on the watcher thread.
    if (_thread.joinable())
        _thread.join();
    close(_wake[0]);
    close(_wake[1]);
    _wake[0] = _wake[1] = -1;
    _started = false;
}

void ReachabilityMonitor::watch(int socket, int wake) {
    pollfd fds[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
    alignas(nlmsghdr) char buffer[8192];
    while (true) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Checked before the socket, so a stop takes precedence over pending network messages.
        if (fds[1].revents != 0)
            break;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            break;
        // The messages only say that something changed: drain them and look again.
        while (recv(socket, buffer, sizeof(buffer), 0) > 0) {
        }
        report(status());
    }
    close(socket);
}

} // namespace host
