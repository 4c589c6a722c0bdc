#include "host/window/machine_priority.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

using Change = MachinePriority::Change;
constexpr pc::Nanoseconds kMs = 1'000'000;

struct Step {
    bool slept;
    pc::Nanoseconds atMs;
    Change change;
};

void Check(MachinePriority& priority, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "at " << step.atMs << " ms, slept " << step.slept);
        EXPECT_EQ(priority.paced(step.slept, step.atMs * kMs), step.change);
    }
}

// Ahead at the first sleep, back among ordinary work after a quarter of a
// second flat out, ahead again at the next sleep; nothing asked in between.
TEST(MachinePriority, GoesAheadWhileItKeepsToRealTime) {
    MachinePriority priority;
    Check(priority,
          {{false, 0, Change::None},
           {true, 1, Change::Ahead},
           {true, 2, Change::None},
           {false, 100, Change::None},
           {false, 251, Change::None},
           {false, 252, Change::Ordinary},
           {false, 400, Change::None},
           {false, 900, Change::None},
           {true, 901, Change::Ahead},
           {true, 902, Change::None}});
}

// A system that refuses is not asked at every sleep.
TEST(MachinePriority, AsksOnceWhereTheSystemRefuses) {
    MachinePriority priority;
    Check(priority, {{true, 1, Change::Ahead}});
    priority.granted(false);
    Check(priority, {{true, 2, Change::None}, {false, 600, Change::None}, {true, 601, Change::None}});
}

}  // namespace
}  // namespace host
