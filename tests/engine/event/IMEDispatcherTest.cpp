/*
 * Drives the shared IME dispatcher with recording delegates, then compares the common journal, or
 * a delegate's own text and reports, with what the calls must produce. A delegate is registered by
 * its construction and dropped by its destruction, so the scope and order of the locals decide who
 * takes part and in what order. At most one delegate is attached and gets text, while keyboard
 * reports go to all registered ones. Because the tests share one dispatcher, every test must end
 * with nobody attached.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/event/IMETestSupport.h"
#include "event/IMEDispatcher.h"

using Journal = std::vector<std::string>;

namespace {

gx::IMEDispatcher* dispatcher() {
    return gx::IMEDispatcher::sharedDispatcher();
}

} // namespace

TEST(IMEDispatcher, AttachesOnlyWillingRegisteredDelegates) {
    Journal journal;
    RecordingDelegate a("A", journal);
    // A refusal leaves no trace: the journal compared below holds nothing from A.
    a.canAttach = false;
    EXPECT_FALSE(a.attachWithIME());
    EXPECT_FALSE(dispatcher()->attachDelegateWithIME(nullptr));

    // Registered at construction and gone at removal: a removed delegate cannot attach.
    RecordingDelegate b("B", journal);
    dispatcher()->removeDelegate(&b);
    EXPECT_FALSE(b.attachWithIME());
    dispatcher()->addDelegate(&b);
    dispatcher()->addDelegate(&b); // no duplicate: one report each below
    ASSERT_TRUE(b.attachWithIME());
    // Attaching the attached one again succeeds without a second didAttach.
    EXPECT_TRUE(b.attachWithIME());
    // Compared before the keyboard report, which adds didShow entries for A and B to the same
    // journal.
    EXPECT_EQ(journal, (Journal{"B:didAttach"}));

    gx::IMEKeyboardNotificationInfo info;
    dispatcher()->dispatchKeyboardDidShow(info);
    EXPECT_EQ(b.reports.size(), 1u);

    // The base delegate refuses both ways.
    struct Plain : gx::IMEDelegate {
    } plain;
    EXPECT_FALSE(plain.attachWithIME());
    EXPECT_TRUE(plain.getContentText().empty());
    EXPECT_TRUE(b.detachWithIME());
}

TEST(IMEDispatcher, DetachRefusals) {
    Journal journal;
    RecordingDelegate a("A", journal);
    RecordingDelegate other("O", journal);
    EXPECT_FALSE(a.detachWithIME()); // not attached
    ASSERT_TRUE(a.attachWithIME());
    // Being registered is not enough: only the attached delegate can be detached, and A stays
    // attached.
    EXPECT_FALSE(other.detachWithIME());
    EXPECT_FALSE(dispatcher()->detachDelegateWithIME(nullptr));
    a.canDetach = false;
    EXPECT_FALSE(a.detachWithIME());
    dispatcher()->dispatchInsertText("x", 1);
    EXPECT_EQ(a.text, "x"); // still attached
    a.canDetach = true;
    EXPECT_TRUE(a.detachWithIME());
    // The single didDetach shows that the refused attempts above reported nothing.
    EXPECT_EQ(journal, (Journal{"A:didAttach", "A:insert x", "A:didDetach"}));
}

TEST(IMEDispatcher, SwitchingDetachesTheOldOneFirst) {
    Journal journal;
    RecordingDelegate a("A", journal);
    RecordingDelegate b("B", journal);
    ASSERT_TRUE(a.attachWithIME());

    // A will not let go: B stays out, A keeps the text.
    a.canDetach = false;
    // The dispatcher needs the consent of both sides before it tells either one.
    EXPECT_FALSE(b.attachWithIME());
    // B will not take it: A keeps it too.
    a.canDetach = true;
    b.canAttach = false;
    // If A were detached before B was asked, the "1" inserted next would find nobody attached and
    // be lost.
    EXPECT_FALSE(b.attachWithIME());
    dispatcher()->dispatchInsertText("1", 1);

    b.canAttach = true;
    EXPECT_TRUE(b.attachWithIME());
    dispatcher()->dispatchInsertText("2", 1);
    // A hears of its detaching before B hears of its attaching, and neither failed switch left an
    // entry.
    EXPECT_EQ(journal, (Journal{"A:didAttach", "A:insert 1", "A:didDetach", "B:didAttach", "B:insert 2"}));
    EXPECT_TRUE(b.detachWithIME());
}

TEST(IMEDispatcher, TextGoesToTheAttachedDelegateOnly) {
    Journal journal;
    RecordingDelegate a("A", journal);
    RecordingDelegate b("B", journal);
    dispatcher()->dispatchInsertText("dropped", 7); // nobody attached
    dispatcher()->dispatchDeleteBackward();
    ASSERT_TRUE(a.attachWithIME());
    // Neither this call nor the null one reaches A. A forwarded empty text would show up as
    // "A:insert ".
    dispatcher()->dispatchInsertText("", 0);
    dispatcher()->dispatchInsertText(nullptr, 3);
    // The é takes two bytes, C3 and A9, so three bytes are "h" and the whole é, and "llo" is left
    // out. The escape \xA9 ends at the "l" because that is no hex digit.
    dispatcher()->dispatchInsertText("h\xC3\xA9llo", 3); // length counts bytes, not characters
    dispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(journal, (Journal{"A:didAttach", "A:insert h\xC3\xA9", "A:delete"}));
    EXPECT_TRUE(b.text.empty());
    EXPECT_TRUE(a.detachWithIME());
}

TEST(IMEDispatcher, DestroyingTheAttachedDelegateLeavesNoneAttached) {
    Journal journal;
    RecordingDelegate b("B", journal);
    {
        // A is destroyed at the end of this block while still attached; B, declared outside it,
        // lives on.
        RecordingDelegate a("A", journal);
        ASSERT_TRUE(a.attachWithIME());
    }
    // No didDetach for the destroyed one, and later text is dropped.
    dispatcher()->dispatchInsertText("late", 4);
    EXPECT_EQ(journal, (Journal{"A:didAttach"}));
    // B attaches without anyone to detach.
    EXPECT_TRUE(b.attachWithIME());
    EXPECT_TRUE(b.detachWithIME());
}

TEST(IMEDispatcher, KeyboardReportsReachEveryDelegateNewestFirst) {
    Journal journal;
    RecordingDelegate a("A", journal);
    RecordingDelegate b("B", journal);
    RecordingDelegate c("C", journal);
    // A is the only attached one, yet the reports below must reach B and C as well.
    ASSERT_TRUE(a.attachWithIME());
    journal.clear();

    gx::IMEKeyboardNotificationInfo info;
    info.end = gx::Rect(0, 0, 480, 216);
    info.duration = 0.25f;
    dispatcher()->dispatchKeyboardWillShow(info);
    dispatcher()->dispatchKeyboardDidShow(info);
    dispatcher()->dispatchKeyboardWillHide(info);
    dispatcher()->dispatchKeyboardDidHide(info);
    EXPECT_EQ(journal,
              (Journal{"C:willShow", "B:willShow", "A:willShow", "C:didShow", "B:didShow", "A:didShow",
                       "C:willHide", "B:willHide", "A:willHide", "C:didHide", "B:didHide", "A:didHide"}));
    ASSERT_EQ(a.reports.size(), 4u);
    // Height is the last value of the Rect above, and reports[0] is the willShow report.
    EXPECT_FLOAT_EQ(a.reports[0].end.size.height, 216.0f);
    EXPECT_FLOAT_EQ(a.reports[0].duration, 0.25f);
    EXPECT_TRUE(a.detachWithIME());
}

// A delegate that goes away (and takes another with it) from inside a keyboard report
// must not disturb the walk over the rest.
TEST(IMEDispatcher, DelegatesDestroyedDuringAReportAreSkipped) {
    Journal journal;
    // Registered first, so reached last, since the walk runs from the newest delegate to the
    // oldest.
    auto first = std::make_unique<RecordingDelegate>("first", journal);
    std::unique_ptr<RecordingDelegate> middle;
    struct Destroyer : RecordingDelegate {
        using RecordingDelegate::RecordingDelegate;
        // Points at the owning pointer, not at the delegate, so that reset both destroys the
        // victim and empties the owner. It must be set before a willShow report arrives.
        std::unique_ptr<RecordingDelegate>* victim = nullptr;
        void keyboardWillShow(gx::IMEKeyboardNotificationInfo& info) override {
            RecordingDelegate::keyboardWillShow(info);
            victim->reset();
        }
    };
    middle = std::make_unique<RecordingDelegate>("middle", journal);
    Destroyer last("last", journal);
    last.victim = &middle;

    gx::IMEKeyboardNotificationInfo info;
    dispatcher()->dispatchKeyboardWillShow(info);
    // The walk starts at "last", which destroys "middle", the very next one in line, and must
    // still get to "first".
    EXPECT_EQ(journal, (Journal{"last:willShow", "first:willShow"}));

    last.victim = &first;
    // The new "middle" is now the newest, so the order becomes middle, last, first. This time the
    // victim is the oldest delegate, at the far end of the walk.
    middle = std::make_unique<RecordingDelegate>("middle", journal);
    journal.clear();
    dispatcher()->dispatchKeyboardWillShow(info);
    EXPECT_EQ(journal, (Journal{"middle:willShow", "last:willShow"}));
}

TEST(IMEDispatcher, CopiedDelegateIsRegisteredOnItsOwn) {
    Journal journal;
    RecordingDelegate a("A", journal);
    ASSERT_TRUE(a.attachWithIME());
    {
        // A had no reports when it was copied, so the one counted below is the copy's own.
        RecordingDelegate copy(a);
        gx::IMEKeyboardNotificationInfo info;
        dispatcher()->dispatchKeyboardDidHide(info);
        EXPECT_EQ(copy.reports.size(), 1u);
        // Attached stays the original.
        dispatcher()->dispatchInsertText("a", 1);
        EXPECT_EQ(copy.text, "");
    }
    // The copy is gone by now, and its removal must not have ended the attachment of A.
    dispatcher()->dispatchInsertText("b", 1);
    EXPECT_EQ(a.text, "ab");
    EXPECT_TRUE(a.detachWithIME());
}
