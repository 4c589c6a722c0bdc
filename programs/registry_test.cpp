// Every program through the one registry: what its help offers, its warnings,
// and the browser page's view of the same list.
#include "programs/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/options/page_options.h"

namespace programs {
namespace {

struct Outcome {
    int status = 0;
    std::string out, err;
};

// Runs Main inside the test process and returns its status with all it wrote. Main takes argv with
// the program's name first, so the name is inserted before the arguments; `program` keeps that
// string alive during the call.
Outcome RunMain(std::string_view name, std::vector<const char*> args) {
    const std::string program(name);
    args.insert(args.begin(), program.c_str());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = Main(static_cast<int>(args.size()), const_cast<char**>(args.data()), name);
    return {status, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
}

TEST(Registry, EachHelpOffersTheProgramsOwnOptionsOnly) {
    const struct {
        std::string_view name;
        bool content, programs;
    } cases[] = {
        {"intro", false, false},
        {"scroller", true, false},
        {"endpic", false, false},
        {"presentation", true, true},
    };
    // A program added to the registry fails here until it gets a row above.
    ASSERT_EQ(All().size(), std::size(cases));
    for (const auto& c : cases) {
        const Outcome o = RunMain(c.name, {"--help"});
        EXPECT_EQ(o.status, 0) << c.name;
        // The line break and two spaces tie the match to the start of an option's own line, so a
        // mention elsewhere in the help does not count.
        EXPECT_EQ(o.out.find("\n  --content NAME|DIR") != std::string::npos, c.content) << c.name << "\n" << o.out;
        EXPECT_EQ(o.out.find("\n  --programs NAME,...") != std::string::npos, c.programs) << c.name << "\n" << o.out;
        EXPECT_NE(o.out.find("\n  --headless"), std::string::npos) << c.name;
    }
    // An option that the help does not offer must also be refused, with status 2 and before any
    // run.
    const Outcome refused = RunMain("intro", {"--headless", "--content", "showcase"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "intro: unknown option '--content'\n");
}

TEST(Registry, EveryProgramWarnsOfWindowOptionsHeadless) {
    for (const host::ProgramDescription& program : All()) {
        // The time limit of 0.05 seconds ends each run, and status 124 is expected for a run ended
        // that way.
        const Outcome o = RunMain(program.name, {"--headless", "--scale", "2", "--max-seconds", "0.05"});
        EXPECT_EQ(o.status, 124) << program.name << ": " << o.err;
        // Only the start is compared, so further lines on the error stream are allowed.
        EXPECT_TRUE(o.err.starts_with(std::string(program.name) +
                                      ": --scale has no effect with --headless (there is no window)\n"))
            << o.err;
    }
}

TEST(Registry, ThePageOffersTheSameProgramsWithTheirOwnOptions) {
    const host::PageStart presentation = host::ParsePageStart(All(), "presentation", "");
    ASSERT_EQ(presentation.error, "");
    ASSERT_EQ(presentation.programs.size(), 3u);
    EXPECT_EQ(presentation.programs[0].dosName, "INTRO");
    EXPECT_EQ(presentation.programs[2].dosName, "ENDPIC");
    EXPECT_TRUE(presentation.session.promptAtEnd);
    EXPECT_EQ(host::ParsePageStart(All(), "presentation", "--programs=endpic\n").error,
              "--programs is not available in the browser");
    EXPECT_EQ(host::ParsePageStart(All(), "scroller", "--content=showcase\n").error, "");
    // The named set above is accepted, while a directory path that gives no content must leave no
    // programs to start.
    EXPECT_EQ(host::ParsePageStart(All(), "scroller", "--content=./no-such-set\n").programs.size(), 0u);
    EXPECT_EQ(host::ParsePageStart(All(), "intro", "--content=showcase\n").error, "unknown option '--content'");
}

}  // namespace
}  // namespace programs
