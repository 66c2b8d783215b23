/*
 * Follows objects through CObjectPool, from take() to giveBack() and drain(), and checks the named
 * counters of CCountHandler. A returned object is cleared and put on a stack, so the next take()
 * yields the one returned last. CPoolHolder does the same round trip by scope.
 */
#include "nxf/memory/CBytesBuffer.h"
#include "nxf/memory/CCountHandler.h"
#include "nxf/memory/CObjectPool.h"

#include "rmi/nxf/memory/MemoryTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ObjectPool, BuffersComeBackEmptyAndSmallBlocksAreKept) {
    nxf::CObjectPool<nxf::CBytesBuffer> pool;
    nxf::CBytesBuffer* fresh = pool.take();
    EXPECT_EQ(fresh->capacity(), 2048);
    fresh->append("abc", 3);
    pool.giveBack(fresh);
    EXPECT_EQ(pool.freeCount(), 1u);

    nxf::CBytesBuffer* again = pool.take();
    EXPECT_EQ(again, fresh);
    EXPECT_EQ(again->size(), 0);
    EXPECT_EQ(again->capacity(), 2048);
    EXPECT_EQ(pool.freeCount(), 0u);

    std::vector<char> big(200000, 'z');
    again->append(big.data(), int32_t(big.size()));
    pool.giveBack(again);
    // The pool held just this one object, so take() returns the same pointer as again, which is
    // why again can be given back on the next line.
    EXPECT_EQ(pool.take()->capacity(), 0) << "a block above 102400 bytes is released";
    pool.giveBack(again);
    // A null pointer is ignored: the free count stays at 1.
    pool.giveBack(nullptr);
    EXPECT_EQ(pool.freeCount(), 1u);
}

TEST(ObjectPool, StackReusesStaleSlotsAndDrainCloses) {
    nxf::CObjectPool<nxf::CBytesBuffer> pool;
    nxf::CBytesBuffer* a = pool.take();
    nxf::CBytesBuffer* b = pool.take();
    pool.giveBack(a);
    pool.giveBack(b);
    EXPECT_EQ(pool.take(), b); // last in, first out
    pool.giveBack(b);
    pool.drain();
    EXPECT_TRUE(pool.isClosed());
    EXPECT_EQ(pool.freeCount(), 0u);
    nxf::CBytesBuffer* late = pool.take(); // a closed pool still makes objects
    pool.giveBack(late);                   // but deletes what comes back
    EXPECT_EQ(pool.freeCount(), 0u);
}

TEST(ObjectPool, HolderGivesItsObjectBack) {
    nxf::CObjectPool<nxf::CBytesBuffer> pool;
    nxf::CBytesBuffer* held = nullptr;
    {
        nxf::CPoolHolder<nxf::CBytesBuffer> holder(pool);
        holder->append("frame", 5);
        // Kept only to compare addresses; once the holder is gone the object belongs to the pool
        // again.
        held = holder.get();
    }
    EXPECT_EQ(pool.freeCount(), 1u);
    EXPECT_EQ(pool.take(), held);
    pool.giveBack(held);
}

TEST(CountHandler, RegistersWhileItLivesAndPrints) {
    struct Sink : nxf::ICountSink {
        void write(const char* text, int length, int flags) override {
            // Copies the text by its length, since the line is examined after the counter has been
            // destroyed.
            line.assign(text, size_t(length));
            lastFlags = flags;
        }
        std::string line;
        int lastFlags = -1;
    } sink;
    {
        nxf::CCountHandler counter("TestCounter");
        counter.increment();
        counter.increment();
        counter.decrement();
        EXPECT_EQ(counterValue("TestCounter"), 1);
        counter.print(sink);
    }
    EXPECT_EQ(sink.line, "Object:TestCounter count:1 countEx:0");
    EXPECT_EQ(sink.lastFlags, 0);
    // The destructor took the counter off the list, so the lookup by name finds nothing and
    // returns -1.
    EXPECT_EQ(counterValue("TestCounter"), -1);
}
