#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/NotificationCenter.h"

using gx::__NotificationCenter;

namespace {

struct Call {
    std::string who;
    gx::Ref* object;
    bool operator==(const Call& o) const { return who == o.who && object == o.object; }
};

std::vector<Call> g_calls;

class Listener : public gx::Ref {
public:
    explicit Listener(std::string name) : _name(std::move(name)) {}
    void onNote(gx::Ref* object) {
        g_calls.push_back({_name, object});
        if (_then)
            _then();
    }
    std::string _name;
    std::function<void()> _then;
};

class Sender : public gx::Ref {};

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    void TearDown() override {
        for (Listener* l : {&a, &b, &c})
            center->removeAllObservers(l);
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
    void observe(Listener& l, const std::string& name, gx::Ref* sender) {
        center->addObserver(&l, GX_CALLFUNCO_SELECTOR(Listener::onNote), name, sender);
    }

    __NotificationCenter* center = __NotificationCenter::getInstance();
    Listener a{"a"}, b{"b"}, c{"c"};
    Sender s1, s2;
};

} // namespace

TEST_F(NotificationCenterTest, ARegistrationIsKeptOncePerTargetNameAndSender) {
    observe(a, "US_LOGIN_CALLBACK", nullptr);
    observe(a, "US_LOGIN_CALLBACK", nullptr);
    observe(b, "US_LOGIN_CALLBACK", &s1);
    observe(b, "US_LOGIN_CALLBACK", &s2);
    center->postNotification("US_LOGIN_CALLBACK");
    // A null post hands each observer its own sender.
    EXPECT_EQ(g_calls, (std::vector<Call>{{"a", nullptr}, {"b", &s1}, {"b", &s2}}));
    EXPECT_EQ(center->removeAllObservers(&b), 2);
    EXPECT_EQ(center->removeAllObservers(&b), 0);
    EXPECT_EQ(center->removeAllObservers(&c), 0);
}

TEST_F(NotificationCenterTest, SendersLimitWhichObserversAreCalled) {
    observe(a, "N", nullptr);
    observe(b, "N", &s1);
    struct Row {
        gx::Ref* posted;
        std::vector<Call> expected;
    };
    const std::vector<Row> rows = {
        {&s1, {{"a", &s1}, {"b", &s1}}},
        {&s2, {{"a", &s2}}},
        {nullptr, {{"a", nullptr}, {"b", &s1}}},
    };
    for (const Row& row : rows) {
        g_calls.clear();
        center->postNotification("N", row.posted);
        EXPECT_EQ(g_calls, row.expected);
    }
    // Names compare exactly.
    g_calls.clear();
    center->postNotification("n", &s1);
    center->postNotification("N ", &s1);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(NotificationCenterTest, HandlerIdsAreZeroForNativeObservers) {
    EXPECT_EQ(center->getObserverHandlerByName(""), 0);
    EXPECT_EQ(center->getObserverHandlerByName("NOBODY"), 0);
    observe(a, "US_INIT_CALLBACK", nullptr);
    EXPECT_EQ(center->getObserverHandlerByName("US_INIT_CALLBACK"), 0);
}

TEST_F(NotificationCenterTest, ChangesDuringAPostTakeEffectForTheRestOfIt) {
    observe(a, "N", nullptr);
    observe(b, "N", nullptr);
    // a removes b and registers c: b is not called, c waits for the next post.
    a._then = [this] {
        center->removeAllObservers(&b);
        observe(c, "N", nullptr);
    };
    center->postNotification("N");
    EXPECT_EQ(g_calls, (std::vector<Call>{{"a", nullptr}}));
    a._then = nullptr;
    g_calls.clear();
    center->postNotification("N");
    EXPECT_EQ(g_calls, (std::vector<Call>{{"a", nullptr}, {"c", nullptr}}));
}

TEST_F(NotificationCenterTest, ATargetDestroyedByAnEarlierObserverIsNotCalled) {
    auto* doomed = new Listener("doomed");
    observe(a, "N", nullptr);
    center->addObserver(doomed, GX_CALLFUNCO_SELECTOR(Listener::onNote), "N", nullptr);
    a._then = [this, &doomed] {
        center->removeAllObservers(doomed);
        doomed->release();
        doomed = nullptr;
    };
    center->postNotification("N");
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(g_calls, (std::vector<Call>{{"a", nullptr}}));
}

// A target or sender that went away without removing its registrations, and a new object made
// at its address: the new one is not taken for the old, and the old is never called.
TEST_F(NotificationCenterTest, AnObjectGoneWithoutRemovingIsNotTakenForOneAtItsAddress) {
    struct Row {
        const char* name;
        bool senderGoes; // else the target goes
    };
    for (const Row row : {Row{"target", false}, Row{"sender", true}}) {
        SCOPED_TRACE(row.name);
        g_calls.clear();
        alignas(Listener) unsigned char storage[sizeof(Listener)];
        auto* first = new (storage) Listener("first");
        if (row.senderGoes)
            observe(a, "N", first);
        else
            center->addObserver(first, GX_CALLFUNCO_SELECTOR(Listener::onNote), "N", nullptr);
        first->~Listener();
        auto* second = new (storage) Listener("second");
        ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));

        if (row.senderGoes) {
            // Neither a null post, which hands the registered sender, nor one from the new
            // object reaches the registration limited to the gone sender.
            center->postNotification("N");
            center->postNotification("N", second);
            EXPECT_TRUE(g_calls.empty());
            EXPECT_EQ(center->removeAllObservers(&a), 0);
        } else {
            // The new object registers afresh and gets only its own calls; the gone one's
            // registration is not its to remove.
            EXPECT_EQ(center->removeAllObservers(second), 0);
            observe(*second, "N", nullptr);
            center->postNotification("N");
            EXPECT_EQ(g_calls, (std::vector<Call>{{"second", nullptr}}));
            EXPECT_EQ(center->removeAllObservers(second), 1);
        }
        second->~Listener();
    }
}

TEST_F(NotificationCenterTest, ATargetFreedWithoutRemovingIsNotCalled) {
    auto* gone = new Listener("gone");
    center->addObserver(gone, GX_CALLFUNCO_SELECTOR(Listener::onNote), "N", nullptr);
    observe(a, "N", nullptr);
    gone->release();
    center->postNotification("N");
    EXPECT_EQ(g_calls, (std::vector<Call>{{"a", nullptr}}));
}
