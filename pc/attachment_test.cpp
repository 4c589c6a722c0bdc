/*
 * Attaches members that log their names when called, so that one string shows who was told and in
 * what order. Round() makes one pass over the list and returns that string. The tests compare it
 * after handles are detached, moved, overwritten or destroyed, and after members change the list
 * from inside their own call.
 */
#include "pc/attachment.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace pc {
namespace {

struct Member {
    char name = '?';
    std::string* log = nullptr;
    std::function<void()> onCall{};
    void call() {
        *log += name;
        if (onCall) onCall();
    }
};

std::string Round(Attachments<Member>& list) {
    std::string log;
    list.forEach([&](Member& m) {
        // The log lives for this round only, so the pointer is set anew before the call.
        m.log = &log;
        m.call();
    });
    return log;
}

TEST(Attachments, DetachingInAnyOrderLeavesTheOthersInTheirOrder) {
    struct Case {
        std::vector<int> detach;          // indexes of a..e, in this order
        std::vector<std::string> rounds;  // what a round tells after each
    };
    const std::vector<Case> cases = {
        {{0, 1, 2, 3, 4}, {"bcde", "cde", "de", "e", ""}},
        {{4, 3, 2, 1, 0}, {"abcd", "abc", "ab", "a", ""}},
        {{2, 0, 4, 1, 3}, {"abde", "bde", "bd", "d", ""}},
    };
    for (const Case& c : cases) {
        Attachments<Member> list;
        std::array<Member, 5> members{{{'a'}, {'b'}, {'c'}, {'d'}, {'e'}}};
        std::array<Attachment, 5> handles;
        // The assignment moves the handle into the array, and the list has to follow it to that
        // address.
        for (std::size_t i = 0; i < members.size(); ++i) handles[i] = list.attach(members[i]);
        ASSERT_EQ(Round(list), "abcde");
        for (std::size_t k = 0; k < c.detach.size(); ++k) {
            handles[static_cast<std::size_t>(c.detach[k])].detach();
            EXPECT_EQ(Round(list), c.rounds[k]) << "after detaching " << k + 1;
            EXPECT_EQ(list.size(), c.rounds[k].size());
        }
        EXPECT_TRUE(list.empty());
    }
}

TEST(Attachments, AHandleAndItsListMayGoInEitherOrder) {
    Member m{'m'};
    Attachment outlives;
    {
        Attachments<Member> list;
        outlives = list.attach(m);
        EXPECT_TRUE(outlives.attached());
    }
    // The list's destructor has cleared the handle's pointer.
    EXPECT_FALSE(outlives.attached());
    outlives.detach();  // the list is gone: nothing to do, nothing touched

    Attachments<Member> list;
    {
        const Attachment shortLived = list.attach(m);
        EXPECT_EQ(Round(list), "m");
    }
    EXPECT_EQ(Round(list), "");
}

TEST(Attachments, AMovedHandleKeepsItsPlaceAndAnOverwrittenOneLetsGo) {
    Attachments<Member> list;
    Member a{'a'}, b{'b'};
    Attachment first = list.attach(a);
    Attachment moved = std::move(first);
    EXPECT_FALSE(first.attached());
    // A moved-from handle has no list, so this must leave a's entry to the new handle.
    first.detach();
    EXPECT_EQ(Round(list), "a");
    std::vector<Attachment> grown;  // reallocation moves the handles again
    for (int i = 0; i < 20; ++i) grown.push_back(list.attach(b));
    EXPECT_EQ(Round(list), "a" + std::string(20, 'b'));
    // Destroying the 20 handles detaches every b, leaving a alone.
    grown.clear();
    moved = list.attach(b);  // the old place goes first
    EXPECT_EQ(Round(list), "b");
}

TEST(Attachments, ChangesDuringARoundTakeEffectAtOnceForDetachingAndNextRoundForAttaching) {
    Attachments<Member> list;
    Member a{'a'}, b{'b'}, c{'c'}, late{'x'};
    Attachment ha = list.attach(a), hb = list.attach(b), hc = list.attach(c), hx;
    // a detaches itself and c, b attaches another.
    a.onCall = [&] {
        ha.detach();
        hc.detach();
    };
    b.onCall = [&] { hx = list.attach(late); };
    // a is logged and then drops itself and c, so c is skipped. The late member lands beyond the
    // count taken when the round began, and so is not called yet.
    EXPECT_EQ(Round(list), "ab");
    // Otherwise b would attach the late member again in the next round, and assigning to hx would
    // drop its first place.
    b.onCall = nullptr;
    EXPECT_EQ(Round(list), "bx");
    EXPECT_EQ(list.size(), 2u);
}

}  // namespace
}  // namespace pc
