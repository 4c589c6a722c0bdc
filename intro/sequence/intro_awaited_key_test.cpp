// What the intro says of the Escape it waits for holds on every profile: an
// Escape sooner than the times it gives never ends the run (it ends scene 1
// or is lost, and scene 2 waits on), one a little later does.
#include <gtest/gtest.h>

#include <vector>

#include "host/session.h"
#include "intro/intro.h"
#include "pc/profile.h"

namespace intro {
namespace {

constexpr std::uint8_t kEscape = 0x01;

host::SessionEnd EndWith(const pc::MachineProfile& profile, std::vector<host::ScriptedKey> keys, double maxSeconds) {
    host::SessionOptions options;
    options.profile = profile;
    options.keys = std::move(keys);
    options.maxSeconds = maxSeconds;
    host::Session session(host::ProgramInfo{"INTRO", &Run}, options);
    return session.run().end;
}

TEST(IntroAwaitedKey, EscapesSoonerThanItSaysNeverEndTheIntro) {
    for (const pc::MachineProfile& profile : pc::AllProfiles()) {
        SCOPED_TRACE(profile.name);
        // Each alone, just before its time: one Escape, or a second after one at once.
        EXPECT_EQ(EndWith(profile, {{kSceneTwoBegunAtTheSoonestSeconds - 0.01, kEscape}}, 120),
                  host::SessionEnd::TimeLimit);
        EXPECT_EQ(EndWith(profile, {{0.001, kEscape}, {kSceneTwoBegunAfterAnEscapeSeconds - 0.01, kEscape}}, 120),
                  host::SessionEnd::TimeLimit);
    }
    // On the default machine, which the times leave room for, Escapes in their time end it.
    EXPECT_EQ(EndWith(pc::DefaultProfile(), {{70, kEscape}}, 200), host::SessionEnd::Exited);
    EXPECT_EQ(EndWith(pc::DefaultProfile(), {{0.001, kEscape}, {3, kEscape}}, 200), host::SessionEnd::Exited);
}

}  // namespace
}  // namespace intro
