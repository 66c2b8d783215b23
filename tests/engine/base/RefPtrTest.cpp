/*
 * Exercises RefPtr's ownership rules through the object's reference count and an outside counter
 * that Counted's destructor raises. A new object starts with one reference: adopt takes that one
 * over, while the raw-pointer constructor and reset add their own and leave the caller's to be
 * released. The counter outlives the objects, so a destruction can be checked without touching
 * freed memory.
 */
#include <gtest/gtest.h>

#include <utility>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "base/RefPtr.h"

namespace {

class Counted : public gx::Ref {
public:
    explicit Counted(int* destroyed = nullptr) : _destroyed(destroyed) {}
    ~Counted() override {
        if (_destroyed)
            ++*_destroyed;
    }
    // Stores the counter even when it reports failure, so the deletion after a failed init is
    // still counted.
    bool init(int* destroyed, bool succeed) {
        _destroyed = destroyed;
        return succeed;
    }

private:
    int* _destroyed;
};

using Pointer = gx::RefPtr<Counted>;

} // namespace

TEST(RefPtrTest, CopyRetainsAndEachOwnerReleasesOnce) {
    int destroyed = 0;
    {
        Pointer first = Pointer::adopt(new Counted(&destroyed));
        EXPECT_EQ(first->getReferenceCount(), 1u) << "adopt takes over the creation reference";
        {
            Pointer second = first;
            Pointer third;
            // Assigning to an empty pointer retains too: first, second and third make 3, and the
            // block's end drops two.
            third = second;
            EXPECT_EQ(first->getReferenceCount(), 3u);
        }
        EXPECT_EQ(first->getReferenceCount(), 1u);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtrTest, RawPointerConstructorRetains) {
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    {
        Pointer held(object);
        EXPECT_EQ(object->getReferenceCount(), 2u);
    }
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtrTest, MoveTransfersWithoutTouchingTheCount) {
    int destroyed = 0;
    Pointer source = Pointer::adopt(new Counted(&destroyed));
    Counted* object = source.get();
    Pointer moved = std::move(source);
    EXPECT_FALSE(source);
    EXPECT_EQ(moved.get(), object);
    EXPECT_EQ(object->getReferenceCount(), 1u);

    Pointer other = Pointer::adopt(new Counted(&destroyed));
    // The object other held loses its only reference here, while the moved one stays at count 1.
    other = std::move(moved);
    EXPECT_EQ(destroyed, 1) << "the object other held goes at once";
    EXPECT_EQ(other.get(), object);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    other = std::move(other);
    EXPECT_EQ(other.get(), object) << "self-move keeps the object";
    other.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST(RefPtrTest, ResetAndSelfAssignNeverFreeTheHeldObject) {
    int destroyed = 0;
    Pointer pointer = Pointer::adopt(new Counted(&destroyed));
    Counted* object = pointer.get();
    // The count is 1 here, so releasing the held object before retaining the same argument would
    // destroy it.
    pointer.reset(object);
    const Pointer& alias = pointer;
    pointer = alias;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->getReferenceCount(), 1u);

    pointer.reset(new Counted(&destroyed)); // retains: the creation reference stays the caller's
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(pointer->getReferenceCount(), 2u);
    // Gives up the creation reference, 2 to 1, so the reset below destroys the object.
    pointer->release();
    pointer.reset();
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(pointer);
}

TEST(RefPtrTest, CreateAutoreleasedHandsThePoolTheOnlyReferenceOrDeletesOnFailedInit) {
    int destroyed = 0;
    Counted* made = gx::createAutoreleased<Counted>(&destroyed, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getReferenceCount(), 1u);
    EXPECT_EQ(gx::createAutoreleased<Counted>(&destroyed, false), nullptr);
    EXPECT_EQ(destroyed, 1) << "a failed init deletes the object at once";
    // The pool holds the last reference to made, so clearing takes destroyed from 1 to 2.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(destroyed, 2);
}
