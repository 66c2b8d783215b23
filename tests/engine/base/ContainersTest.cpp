/*
 * Checks the engine's containers for order, growth and above all reference counts. Items log their
 * names as they die, so a test sees both when a container lets go and in what order. An item made
 * with new starts with one reference that belongs to the test, while containers made with create
 * belong to the autorelease pool and die when it is cleared. The tests therefore release their own
 * items but leave those containers to the pool.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Array.h"
#include "base/AutoreleasePool.h"
#include "base/Dictionary.h"
#include "base/PtrArray.h"
#include "base/RefArray.h"
#include "base/String.h"
#include "base/Vector.h"

namespace {

// Logs its own destruction by name, so release order can be checked.
class Item : public gx::Ref {
public:
    Item(std::vector<std::string>* log, std::string name) : _log(log), _name(std::move(name)) {}
    ~Item() override { _log->push_back(_name); }

private:
    // Not owned. It points at the fixture's list, which must outlive the item because the
    // destructor writes to it.
    std::vector<std::string>* _log;
    std::string _name;
};

// Drains the current pool at the end of each test so autoreleased containers die there.
class ContainersTest : public ::testing::Test {
protected:
    // Runs while the list of destroyed names still exists, so items that die with the pool can log
    // themselves.
    void TearDown() override { gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear(); }
    // The caller gets the first reference and has to release it.
    Item* make(const std::string& name) { return new Item(&destroyed, name); }
    std::vector<std::string> destroyed;
};

// Lists the keys in the dictionary's own order. Number keys are turned into text, -5 into "-5", so
// both kinds can be compared the same way.
std::vector<std::string> keysOf(const gx::__Dictionary* dictionary) {
    std::vector<std::string> keys;
    for (const gx::DictElement* e = dictionary->firstElement(); e != nullptr; e = e->next()) {
        keys.push_back(dictionary->getType() == gx::__Dictionary::DictType::INT_KEY
                           ? std::to_string(e->getIntKey())
                           : e->getStrKey());
    }
    return keys;
}

} // namespace

TEST_F(ContainersTest, RefArrayGrowsByDoublingAndReleasesLastToFirst) {
    // A capacity of 0 is not taken literally: the array starts with 7 slots.
    gx::RefArray* array = gx::refArrayNew(0);
    EXPECT_EQ(array->capacity, 7u);
    std::vector<Item*> items;
    for (int i = 0; i < 8; ++i) {
        items.push_back(make("i" + std::to_string(i)));
        gx::refArrayAppendWithResize(array, items.back());
        // The array retained the item when it was appended, so after this it is the only owner.
        items.back()->release();
    }
    // The eighth item did not fit into 7 slots, so the capacity doubled to 14.
    EXPECT_EQ(array->capacity, 14u);
    EXPECT_EQ(array->count, 8);
    EXPECT_EQ(gx::refArrayIndexOf(array, items[3]), 3);

    gx::refArrayEnsureExtraCapacity(array, 30);
    // Eight items and 30 more need 38 slots. Doubling goes from 14 to 28, which is too few, and
    // then to 56.
    EXPECT_EQ(array->capacity, 56u);

    // Absent object: nothing removed, nothing released.
    Item* stranger = make("stranger");
    gx::refArrayRemove(array, stranger, true);
    EXPECT_EQ(array->count, 8);
    EXPECT_EQ(stranger->getReferenceCount(), 1u);
    EXPECT_FALSE(gx::refArrayContains(array, stranger));
    stranger->release();
    destroyed.clear();

    gx::refArrayRemoveAt(array, 0, true);
    EXPECT_EQ(destroyed, std::vector<std::string>{"i0"});
    // The items behind the removed one move down, so the order is kept.
    EXPECT_EQ(array->items[0], items[1]);
    destroyed.clear();

    // Takes the address of the pointer so that it can set it to null. The seven items left are
    // released from the back.
    gx::refArrayFree(&array);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"i7", "i6", "i5", "i4", "i3", "i2", "i1"}));
}

TEST_F(ContainersTest, RefArrayAppendArrayAndRemoveWithoutRelease) {
    gx::RefArray* a = gx::refArrayNew(1);
    gx::RefArray* b = gx::refArrayNew(2);
    Item* x = make("x");
    Item* y = make("y");
    gx::refArrayAppend(b, x);
    gx::refArrayAppend(b, y);
    // The target was made for one item and has to grow to take two. Each appended item is retained
    // again: x is now held by the test, by b and by a, which makes 3.
    gx::refArrayAppendArrayWithResize(a, b);
    EXPECT_EQ(a->count, 2);
    EXPECT_EQ(x->getReferenceCount(), 3u);

    // With false the array forgets the item but does not release it. The count stays at 3 and the
    // reference passes to the caller.
    gx::refArrayRemove(a, x, false);
    EXPECT_EQ(x->getReferenceCount(), 3u);
    x->release(); // the reference the array no longer holds
    gx::refArrayFree(&a);
    gx::refArrayFree(&b);
    x->release();
    y->release();
    EXPECT_EQ(destroyed.size(), 2u);
}

TEST_F(ContainersTest, PtrArrayKeepsOneSlotSpare) {
    gx::PtrArray* array = gx::ptrArrayNew(0);
    EXPECT_EQ(array->capacity, 7u);
    int values[8] = {};
    for (int i = 0; i < 6; ++i) {
        // Only addresses are stored, with no reference counting, so plain integers will do.
        gx::ptrArrayInsertAt(array, &values[i], array->count);
    }
    EXPECT_EQ(array->capacity, 7u);
    // Six pointers fit into 7 slots, but the seventh would fill the last one, so the array doubles
    // to 14 first. Inserting at 0 moves the others up by one.
    gx::ptrArrayInsertAt(array, &values[6], 0);
    EXPECT_EQ(array->capacity, 14u);
    EXPECT_EQ(array->count, 7);
    EXPECT_EQ(array->items[0], &values[6]);
    EXPECT_EQ(array->items[1], &values[0]);

    gx::ptrArrayRemoveAt(array, 0);
    EXPECT_EQ(array->count, 6);
    EXPECT_EQ(array->items[0], &values[0]);
    EXPECT_EQ(array->items[5], &values[5]);
    gx::ptrArrayFree(array);
    gx::ptrArrayFree(nullptr);
}

TEST_F(ContainersTest, ArrayRemoveObjectsInArrayTakesFirstOccurrenceOnly) {
    gx::__Array* target = gx::__Array::create();
    gx::__Array* minus = gx::__Array::createWithCapacity(0);
    Item* twice = make("twice");
    Item* once = make("once");
    target->addObject(twice);
    target->addObject(once);
    target->addObject(twice);
    minus->addObject(twice);
    // The list of things to remove holds the item once, so only its first place in the target is
    // cleared and the later one stays.
    target->removeObjectsInArray(minus);
    ASSERT_EQ(target->count(), 2);
    EXPECT_EQ(target->getObjectAtIndex(0), once);
    EXPECT_EQ(target->getObjectAtIndex(1), twice);
    EXPECT_EQ(twice->getReferenceCount(), 3u); // own, target's remaining one, minus's

    target->addObjectsFromArray(minus);
    EXPECT_EQ(target->count(), 3);
    twice->release();
    once->release();
}

TEST_F(ContainersTest, ArrayCloneSkipsWhatCannotBeCloned) {
    gx::__Array* array = gx::__Array::create();
    Item* plain = make("plain");
    array->addObject(gx::__String::create("a"));
    array->addObject(plain);
    array->addObject(gx::__String::create("b"));
    // A plain Item cannot be cloned and is left out, so the copy is shorter and its indexes no
    // longer match: "b" moves from 2 to 1.
    gx::__Array* copy = array->clone();
    ASSERT_EQ(copy->count(), 2);
    EXPECT_STREQ(static_cast<gx::__String*>(copy->getObjectAtIndex(0))->getCString(), "a");
    EXPECT_STREQ(static_cast<gx::__String*>(copy->getObjectAtIndex(1))->getCString(), "b");
    // The strings are copies of their own, not shared references.
    EXPECT_NE(copy->getObjectAtIndex(0), array->getObjectAtIndex(0));
    plain->release();
}

TEST_F(ContainersTest, DictionaryOrderAndReferenceCounts) {
    gx::__Dictionary* dictionary = gx::__Dictionary::create();
    // A lookup before the first entry, when no key kind is set yet, simply finds nothing.
    EXPECT_EQ(dictionary->objectForKey("a"), nullptr);

    Item* a = make("a");
    Item* b = make("b");
    Item* c = make("c");
    dictionary->setObject(a, "ka");
    dictionary->setObject(b, "kb");
    dictionary->setObject(c, "kc");
    EXPECT_EQ(dictionary->objectForKey("ka"), a);
    EXPECT_EQ(a->getReferenceCount(), 2u);

    // The same object again: nothing moves, nothing is counted twice.
    dictionary->setObject(a, "ka");
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_EQ(keysOf(dictionary), (std::vector<std::string>{"ka", "kb", "kc"}));

    // A new object under an existing key: the old one loses exactly one reference and
    // the key moves to the end.
    Item* replacement = make("replacement");
    dictionary->setObject(replacement, "ka");
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(replacement->getReferenceCount(), 2u);
    EXPECT_EQ(keysOf(dictionary), (std::vector<std::string>{"kb", "kc", "ka"}));

    dictionary->removeObjectForKey("kb");
    dictionary->removeObjectForKey("absent");
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(dictionary->count(), 2u);

    // A key longer than 256 characters is kept whole.
    std::string longKey(300, 'x');
    dictionary->setObject(b, longKey);
    EXPECT_EQ(dictionary->objectForKey(longKey), b);
    // The last 256 characters of the 300 are a different key and must not find the long one.
    EXPECT_EQ(dictionary->objectForKey(longKey.substr(44)), nullptr);

    // The key kind is fixed by the first setObject.
    dictionary->setObject(c, static_cast<intptr_t>(3));
    // The first key was text, so the number key is refused and the count stays at three: "kc",
    // "ka" and the long key.
    EXPECT_EQ(dictionary->count(), 3u);

    for (Item* item : {a, b, c, replacement}) {
        item->release();
    }
    // Only a dies here, because its entry was replaced. The others are still held by the
    // dictionary, b under the long key.
    EXPECT_EQ(destroyed, std::vector<std::string>{"a"});
    destroyed.clear();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // Clearing the pool destroys the dictionary, which releases its entries from first to last.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"c", "replacement", "b"}));
}

TEST_F(ContainersTest, DictionaryCloneKeepsKeysOfClonableObjects) {
    gx::__Dictionary* byName = gx::__Dictionary::create();
    Item* plain = make("plain");
    byName->setObject(gx::__String::create("one"), "1");
    byName->setObject(plain, "2");
    byName->setObject(gx::__String::create("three"), "3");
    gx::__Dictionary* copy = byName->clone();
    EXPECT_EQ(keysOf(copy), (std::vector<std::string>{"1", "3"}));
    EXPECT_STREQ(static_cast<gx::__String*>(copy->objectForKey("3"))->getCString(), "three");

    gx::__Dictionary* byNumber = gx::__Dictionary::create();
    byNumber->setObject(gx::__String::create("x"), static_cast<intptr_t>(-5));
    byNumber->setObject(gx::__String::create("y"), static_cast<intptr_t>(9));
    EXPECT_EQ(keysOf(byNumber->clone()), (std::vector<std::string>{"-5", "9"}));
    // The text "9" does not find the entry under the number 9: keys are not converted from one
    // kind to the other.
    EXPECT_EQ(byNumber->objectForKey("9"), nullptr);
    EXPECT_EQ(gx::__Dictionary::create()->clone()->count(), 0u);
    plain->release();
}

TEST_F(ContainersTest, StringEquality) {
    gx::__String* abc = gx::__String::create("abc");
    EXPECT_TRUE(abc->isEqual(gx::__String::create("abc")));
    EXPECT_FALSE(abc->isEqual(gx::__String::create("abcd")));
    EXPECT_FALSE(abc->isEqual(gx::__Array::create()));
    EXPECT_FALSE(abc->isEqual(nullptr));
    // The length is given because the text holds a zero character, at which a plain C string would
    // end. Equality has to compare all three characters, or this would equal "a".
    std::string withZero("a\0b", 3);
    EXPECT_FALSE(gx::__String::create(withZero)->isEqual(gx::__String::create("a")));
}

TEST_F(ContainersTest, VectorRetainsOnEntryAndReleasesFirstToLast) {
    Item* a = make("a");
    Item* b = make("b");
    {
        gx::Vector<Item*> vector(4);
        vector.pushBack(a);
        vector.pushBack(b);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        {
            gx::Vector<Item*> copy(vector);
            EXPECT_EQ(a->getReferenceCount(), 3u);
            // Removes the item from the copy only. The original vector keeps its own reference, so
            // the count drops from 3 to 2.
            copy.eraseObject(a);
            EXPECT_EQ(copy.size(), 1);
            EXPECT_EQ(a->getReferenceCount(), 2u);
        }
        EXPECT_EQ(b->getReferenceCount(), 2u);
        // The test gives up its references while the vector still holds one each, so the items die
        // only when the vector does.
        a->release();
        b->release();
        EXPECT_TRUE(destroyed.empty());
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ContainersTest, VectorEditing) {
    gx::Vector<Item*> vector;
    Item* a = make("a");
    Item* b = make("b");
    Item* c = make("c");
    vector.pushBack(a);
    vector.pushBack(b);
    vector.pushBack(a);
    // The order is now a, c, b, a.
    vector.insert(1, c);
    EXPECT_EQ(vector.getIndex(c), 1);
    EXPECT_EQ(vector.getIndex(nullptr), -1);
    EXPECT_TRUE(vector.contains(b));

    // With true every occurrence goes, so both places holding a are cleared and c, b remain.
    vector.eraseObject(a, true);
    EXPECT_EQ(vector.size(), 2);
    EXPECT_EQ(a->getReferenceCount(), 1u);

    // The item put in is retained and the one it replaces is released, which leaves c with only
    // the test's reference.
    vector.replace(0, a);
    EXPECT_EQ(c->getReferenceCount(), 1u);
    EXPECT_EQ(vector.at(0), a);

    auto next = vector.erase(vector.begin());
    EXPECT_EQ(*next, b);
    vector.popBack();
    EXPECT_TRUE(vector.empty());

    vector.pushBack(c);
    // Moving hands the references over without touching the counts: c stays at 2, one for the test
    // and one for the vector.
    gx::Vector<Item*> moved(std::move(vector));
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(c->getReferenceCount(), 2u);
    gx::Vector<Item*> assigned;
    assigned = moved;
    EXPECT_EQ(c->getReferenceCount(), 3u);
    // Move assignment first lets go of what the target held, so c drops from 3 to 2 and is not
    // held twice.
    assigned = std::move(moved);
    EXPECT_EQ(c->getReferenceCount(), 2u);
    assigned.clear();

    for (Item* item : {a, b, c}) {
        // With all the vectors empty only the test's own reference may be left; any other count
        // means one was leaked or released too often.
        EXPECT_EQ(item->getReferenceCount(), 1u);
        item->release();
    }
}
