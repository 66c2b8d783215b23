/*
 * Checks the services an application offers to its code: notifications by name, objects created by
 * class name, and the opening of URLs. Each test builds its own center, registry or opener, so
 * registrations do not carry over, and compares a local log or the opener's record of requests.
 * Deciding whether a URL may be opened is kept apart from starting anything, which lets the URL
 * rules be tested without a browser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/Application.h"
#include "host/app/ClassRegistry.h"
#include "host/app/NotificationCenter.h"
#include "host/app/UrlOpener.h"

TEST(LifecycleNotificationCenter, DeliversByNameWithUserInfoAndHonoursRemoval) {
    host::NotificationCenter center;
    std::vector<std::string> log;
    int owner = 0;
    center.addObserver("US_APP_CHANGE_SUPPORT_ORIENTATION", [&](const host::Notification& n) {
        const bool* flag = std::get_if<bool>(&n.object);
        log.push_back(std::string("orientation ") + (flag && *flag ? "true" : "false"));
    });
    // The address of owner serves only as a tag by which removeObserversOf finds this
    // registration; its value is never read. The last post therefore reaches nobody, as the
    // orientation observer listens to another name.
    center.addObserver(
        "US_APP_DID_SAVE_IMAGE",
        [&](const host::Notification& n) {
            const std::string* path = n.info<std::string>("fullpath");
            const bool* ok = n.info<bool>("capOK");
            log.push_back("saved " + (path ? *path : "?") + (ok && *ok ? " ok" : " failed"));
            EXPECT_EQ(n.info<double>("fullpath"), nullptr) << "wrong type reads as absent";
        },
        &owner);
    auto all = center.addObserver("", [&](const host::Notification& n) { log.push_back("all " + n.name); });

    center.post(host::Notification{"US_APP_CHANGE_SUPPORT_ORIENTATION", true, {}});
    center.post(host::Notification{
        "US_APP_DID_SAVE_IMAGE", {}, {{"fullpath", std::string("/w/a.png")}, {"capOK", true}}});
    center.removeObserver(all);
    center.removeObserversOf(&owner);
    center.post("US_APP_DID_SAVE_IMAGE");
    EXPECT_EQ(log, (std::vector<std::string>{"orientation true", "all US_APP_CHANGE_SUPPORT_ORIENTATION",
                                             "saved /w/a.png ok", "all US_APP_DID_SAVE_IMAGE"}));
}

TEST(LifecycleNotificationCenter, ObserversMayChangeRegistrationsWhilePosted) {
    host::NotificationCenter center;
    std::vector<std::string> log;
    host::NotificationCenter::ObserverId second = 0;
    // A post calls neither an observer removed during it nor one added during it. The second post
    // adds one more observer, but that one too would be heard only from the next post on, so the
    // log shows "added" once.
    center.addObserver("n", [&](const host::Notification&) {
        log.push_back("first");
        center.removeObserver(second); // not called later in this post
        center.addObserver("n", [&](const host::Notification&) { log.push_back("added"); });
    });
    second = center.addObserver("n", [&](const host::Notification&) { log.push_back("second"); });
    center.post("n");
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    log.clear();
    center.post("n");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

namespace {

struct Service : host::Object {
    virtual int answer() const { return 1; }
};
struct UserSystemImpl : Service {
    int answer() const override { return 42; }
};

} // namespace

TEST(LifecycleClassRegistry, CreatesByNameAndAnswersNullWhenAbsent) {
    host::ClassRegistry registry;
    EXPECT_EQ(registry.create("UserSystemImpl"), nullptr);
    EXPECT_TRUE(registry.add("UserSystemImpl", [] { return std::make_unique<UserSystemImpl>(); }));
    EXPECT_FALSE(registry.add("UserSystemImpl", [] { return std::make_unique<Service>(); })) << "name taken";
    EXPECT_FALSE(registry.add("", [] { return std::make_unique<Service>(); }));
    EXPECT_FALSE(registry.add("Empty", nullptr));
    EXPECT_TRUE(registry.has("UserSystemImpl"));

    // The answer 42 proves that the refused second add left the first factory in place, since a
    // plain Service would answer 1.
    std::unique_ptr<Service> service = registry.createAs<Service>("UserSystemImpl");
    ASSERT_TRUE(service);
    EXPECT_EQ(service->answer(), 42);
    // The first object is still alive during the comparison, so a new one cannot have the same
    // address.
    EXPECT_NE(registry.createAs<Service>("UserSystemImpl"), service) << "a new object each time";

    struct Other : host::Object {};
    registry.add("Other", [] { return std::make_unique<Other>(); });
    EXPECT_EQ(registry.createAs<Service>("Other"), nullptr) << "wrong type";
    EXPECT_TRUE(registry.remove("UserSystemImpl"));
    EXPECT_FALSE(registry.remove("UserSystemImpl"));
    EXPECT_EQ(registry.create("UserSystemImpl"), nullptr);
}

TEST(LifecycleOpenUrl, OnlyHttpAndHttpsAreOpenableAndEveryRequestIsRecorded) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"http://example.com/a?b=c", true},
        {"HTTPS://example.com", true},
        {"https://", false},
        {"http:///path", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"toviBox://login", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"https://example.com/$(reboot)", true}, // harmless: never reaches a shell
        {"", false},
    };
    host::UrlOpener opener; // records only: tests never start a browser
    for (const Case& c : cases) {
        EXPECT_EQ(host::UrlOpener::isOpenable(c.url), c.openable) << c.url;
        EXPECT_EQ(opener.open(c.url), c.openable) << c.url;
    }
    // Refused addresses are recorded as well, so the record has one entry for each case, in order.
    EXPECT_EQ(opener.requests().size(), std::size(cases));
    EXPECT_EQ(opener.requests()[4], "file:///etc/passwd");

    host::NotificationCenter center;
    host::ApplicationConfig config;
    config.headless = true;
    host::Application app(config, center);
    EXPECT_FALSE(app.openURL("ftp://x"));
    EXPECT_TRUE(app.openURL("https://example.com"));
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"ftp://x", "https://example.com"}));
    EXPECT_EQ(&host::UrlOpener::shared(), &app.urlOpener()) << "the running application's opener";
}

TEST(LifecyclePlatformServices, CustomSchemeOpensOnlyWithAnInstalledHandler) {
    host::UrlOpener opener(true); // launching on: a custom scheme must still start nothing
    const std::string box = "toviBox://quickLogin&42";
    EXPECT_FALSE(opener.canOpen(box));
    EXPECT_FALSE(opener.open(box));
    opener.addInstalledHandler("tovibox");
    EXPECT_TRUE(opener.canOpen(box)) << "schemes compare without case";
    EXPECT_TRUE(opener.open(box));
    EXPECT_FALSE(opener.canOpen("other://x"));
    EXPECT_FALSE(opener.canOpen("toviBox")) << "no scheme without a colon";
    // Removal ignores case as matching does: the handler was added in lower case and is found
    // under the mixed spelling.
    opener.removeInstalledHandler("toviBox");
    EXPECT_FALSE(opener.canOpen(box));
    // Only open leaves a record, whether it succeeds or not: the refused and the accepted call
    // give two entries, and the canOpen calls none.
    EXPECT_EQ(opener.requests(), (std::vector<std::string>{box, box}));

    host::UrlOpener standby;
    EXPECT_TRUE(standby.canOpen("https://example.com/"));
}
