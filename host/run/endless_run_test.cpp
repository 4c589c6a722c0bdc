// The warning about a headless run whose scripted keys can never end it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/run/endless_run.h"

namespace host {
namespace {

constexpr std::uint8_t kEscape = 0x01, kSpace = 0x39;

TEST(EndlessRun, WarnsOnlyWhenNoScriptedKeyCanEndAProgram) {
    // As the intro describes itself: the first Escape ends it from 15 s, a later one from 0.5 s.
    const ProgramInfo intro{.dosName = "INTRO", .awaitedKey = AwaitedKey{kEscape, 15.0, 0.5}};
    const ProgramInfo endpic{.dosName = "ENDPIC", .awaitedKey = AwaitedKey{}};
    const ProgramInfo waitsForNothing{"OTHER", {}};
    const struct {
        std::vector<ProgramInfo> programs;
        std::vector<ScriptedKey> keys;
        double maxSeconds, toSeconds;
        bool headless;
        std::string warning;  // empty: none
    } cases[] = {
        {{intro}, {{3, kEscape}}, 0, 0, true, "intro waits for Escape"},  // ends scene 1; scene 2 waits on
        {{intro}, {}, 0, 0, true, "intro waits for Escape"},
        {{intro}, {{3, kSpace}, {70, kSpace}}, 0, 0, true, "intro waits for Escape"},
        {{intro}, {{70, kEscape}}, 0, 0, true, ""},  // scene 1 may have ended by itself
        {{intro}, {{3, kEscape}, {8, kEscape}}, 0, 0, true, ""},
        {{intro}, {{8, kEscape}, {3, kEscape}}, 0, 0, true, ""},                            // in any order
        {{intro}, {{0.2, kEscape}, {0.3, kEscape}}, 0, 0, true, "intro waits for Escape"},  // both too soon
        {{intro}, {{3, kEscape}}, 100, 0, true, ""},                                        // --max-seconds ends it
        {{intro}, {{3, kEscape}}, 0, 20, true, ""},                                         // --to ends it
        {{intro}, {{3, kEscape}}, 0, 0, false, ""},                                         // a window can be closed
        {{endpic}, {}, 0, 0, true, "endpic waits for a key"},
        {{endpic}, {{0, kSpace}}, 0, 0, true, ""},
        {{waitsForNothing}, {}, 0, 0, true, ""},
        {{intro, endpic}, {{3, kEscape}, {8, kEscape}}, 0, 0, true, ""},  // a key of the intro might reach the end
                                                                          // screen
        {{endpic, intro}, {{1, kSpace}}, 0, 0, true, "intro waits for Escape"},
    };
    for (const auto& c : cases) {
        HostOptions options;
        options.headless = c.headless;
        options.keys = c.keys;
        options.maxSeconds = c.maxSeconds;
        options.toSeconds = c.toSeconds;
        const std::string warning = EndlessRunWarning(c.programs, options);
        if (c.warning.empty()) {
            EXPECT_EQ(warning, "") << c.programs.front().dosName << " with " << c.keys.size() << " keys";
        } else {
            EXPECT_TRUE(warning.starts_with("this run cannot end: " + c.warning)) << warning;
        }
    }
}

}  // namespace
}  // namespace host
