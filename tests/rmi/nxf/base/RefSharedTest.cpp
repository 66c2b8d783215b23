/*
 * Follows the reference count of shared objects through handles and direct calls. A new object
 * starts at zero, handles raise and lower the count, and reaching zero deletes the object unless
 * it is marked as pooled. Deletions are seen through a counter that the test object increments in
 * its destructor.
 */
#include "nxf/base/CHandle.h"
#include "nxf/base/CRefShared.h"
#include "nxf/base/CObjectManager.h"
#include "nxf/memory/CCountHandler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The counter belongs to the test and must outlive the object, since the destructor writes to it.
struct Tracked : public virtual nxf::CRefShared {
    explicit Tracked(int* deletions) : deletions(deletions) {}
    ~Tracked() override { ++*deletions; }
    int value = 7;
    int* deletions;
};

struct Base : public virtual nxf::CRefShared {};
struct Derived : public Base {};

// Returns -1 when no counter has that name, which a real count cannot be.
int liveRefShared() {
    for (nxf::CCountHandler* counter : nxf::CObjectManager::counters())
        if (counter->name() == "CRefShared")
            return counter->count();
    return -1;
}

} // namespace

TEST(RefShared, StartsAtZeroAndLastHandleDeletesOnce) {
    int deletions = 0;
    const int liveBefore = liveRefShared();
    Tracked* object = new Tracked(&deletions);
    EXPECT_EQ(object->refCount(), 0);
    EXPECT_EQ(liveRefShared(), liveBefore + 1);
    {
        nxf::CHandle<Tracked> first(object);
        EXPECT_EQ(object->refCount(), 1);
        nxf::CHandle<Tracked> second = first;
        EXPECT_EQ(object->refCount(), 2);
        // Moving takes over the reference: the count stays 2 and the source is left empty.
        nxf::CHandle<Tracked> moved(std::move(second));
        EXPECT_EQ(object->refCount(), 2);
        EXPECT_FALSE(second);
        first.reset();
        EXPECT_EQ(object->refCount(), 1);
        EXPECT_EQ(moved->value, 7);
    }
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(liveRefShared(), liveBefore);
}

TEST(RefShared, DecRefReportsZeroAndPooledObjectsSurvive) {
    int deletions = 0;
    Tracked* object = new Tracked(&deletions);
    object->incRef();
    object->incRef();
    EXPECT_FALSE(object->decRef());
    // Pooled objects are not deleted at zero: decRef() still returns true, but the object can be
    // used again.
    object->setPooled(true);
    EXPECT_TRUE(object->decRef());
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(object->refCount(), 0);
    // With the mark off, one more round from 0 to 1 and back deletes the object, so the test leaks
    // nothing.
    object->setPooled(false);
    object->incRef();
    EXPECT_TRUE(object->decRef());
    EXPECT_EQ(deletions, 1);
}

TEST(RefShared, HandleAssignmentReleasesTheOldObject) {
    int deletionsA = 0;
    int deletionsB = 0;
    nxf::CHandle<Tracked> handle(new Tracked(&deletionsA));
    // The old object loses its last reference here and is deleted at once, not at the end of the
    // scope.
    handle = new Tracked(&deletionsB);
    EXPECT_EQ(deletionsA, 1);
    handle = handle; // self-assignment keeps the object
    EXPECT_EQ(deletionsB, 0);
    nxf::CHandle<Tracked> other;
    handle = other;
    EXPECT_EQ(deletionsB, 1);
}

TEST(RefShared, HandleConvertsToItsBase) {
    nxf::CHandle<Derived> derived(new Derived);
    nxf::CHandle<Base> base(derived);
    // Both handles count on the same object, whichever type they have.
    EXPECT_EQ(derived->refCount(), 2);
    EXPECT_EQ(base.get(), derived.get());
}

TEST(RefShared, EmptyHandleAccessThrowsNullHandleException) {
    nxf::CHandle<Tracked> empty;
    try {
        (void)empty->value;
        FAIL() << "no exception";
    } catch (const nxf::CException& e) {
        EXPECT_EQ(e.code, 10002);
        EXPECT_EQ(e.text.rfind("CNullHandleException ", 0), 0u) << e.text;
        const std::string tail = "CHandle.h(28)";
        ASSERT_GE(e.text.size(), tail.size());
        EXPECT_EQ(e.text.substr(e.text.size() - tail.size()), tail) << e.text;
    }
    EXPECT_THROW(*empty, nxf::CNullHandleException);
}
