// The browser page's start request: program by name, URL-made option lines.
#include "host/options/page_options.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "host/testing/test_programs.h"

namespace host {
namespace {

namespace tp = test_programs;

// A program with an option of its own: --content, of which it has one set, "keywait".
ProgramDescription WithSets(std::string_view name, std::vector<ProgramInfo> before, bool promptAtEnd = false) {
    // make() returns `before` followed by kKeyWait, and throws for a --content other than
    // "keywait"; leaving the option out is accepted. `before` is captured by value because make()
    // runs after this call has returned.
    return {.name = name,
            .options = {{"content", "NAME", "a set name", "the set"}},
            .make =
                [before](const ProgramOptionValues& values) {
                    std::vector<ProgramInfo> programs = before;
                    if (const auto set = values.find("content"); set != values.end() && set->second != "keywait") {
                        throw std::runtime_error(set->second + ": no such content set");
                    }
                    programs.push_back(tp::kKeyWait);
                    return programs;
                },
            .promptAtEnd = promptAtEnd};
}

// The three programs differ in what they accept and run: "bands" knows no --content, "sets" takes
// it, and "both" takes it too but has another program before its own and ends at the prompt. Their
// order in the array is the order of the names in the expected messages.
class PageStartTest : public ::testing::Test {
protected:
    PageStart parse(std::string_view name, std::string_view lines) const {
        return ParsePageStart(programs_, name, lines);
    }

    const ProgramDescription programs_[3] = {DescribeProgram("bands", tp::kRetraceBands), WithSets("sets", {}),
                                             WithSets("both", {tp::kRetraceBands}, true)};
};

TEST_F(PageStartTest, OptionsOfTheCommandLineOnePerLine) {
    const PageStart s = parse("bands", "--machine=486dx2-66\n--opl-core=nuked\n--no-sb\n--keys=1:esc,2:space\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.programs.size(), 1u);
    EXPECT_EQ(s.programs[0].dosName, tp::kRetraceBands.dosName);
    EXPECT_FALSE(s.session.promptAtEnd);
    EXPECT_EQ(s.session.profile.name, "486dx2-66");
    EXPECT_EQ(s.session.oplCore, "nuked");
    EXPECT_FALSE(s.session.soundBlaster);
    // --no-sb must leave the AdLib on: the two are separate flags.
    EXPECT_TRUE(s.session.adlib);
    // One --keys line carries two keys, divided at the comma; the second, "2:space", must give
    // 0x39, the make code of the space bar.
    ASSERT_EQ(s.session.keys.size(), 2u);
    EXPECT_EQ(s.session.keys[1].makeCode, 0x39);

    EXPECT_EQ(parse("BaNdS", "").error, "") << "program names in any case";

    // No option lines at all is a valid request: it gives the default machine and no keys.
    const PageStart plain = parse("bands", "");
    ASSERT_EQ(plain.error, "");
    EXPECT_EQ(plain.session.profile.name, pc::DefaultProfile().name);
    EXPECT_TRUE(plain.session.keys.empty());
}

// The rows fix the exact wording and also which check speaks first. "--headless" is in the table
// and is refused for the page, while "--headles" is not and gets a suggestion. "--machine=8088\r"
// stops at the control character before the machine is looked up. "--content" is unknown to
// "bands", but with "sets" the value "other" gets as far as make(), whose exception text is the
// error.
TEST_F(PageStartTest, ProblemsAreOneLineNamingTheProgramOrOption) {
    struct Case {
        std::string_view name, lines, error;
    } cases[] = {
        {"scroller", "", "unknown program 'scroller' (bands, sets, both)"},
        {"band", "", "unknown program 'band' (did you mean 'bands'?) (bands, sets, both)"},
        {"bands", "--headles", "unknown option '--headles' (did you mean '--headless'?)"},
        {"bands", "--no-adlib\n--adlib=1", "--adlib takes no value"},
        {"bands", "--machine=vax", "--machine: unknown machine 'vax'; the machines are 386dx40, 486dx2-66, 8088"},
        {"bands", "--wav=out.wav", "--wav is not available in the browser"},
        {"bands", "--screenshot=1:a.png", "--screenshot is not available in the browser"},
        {"bands", "--headless", "--headless is not available in the browser"},
        {"bands", "--captions=c.vtt", "--captions is not available in the browser"},
        {"bands", "--capture-dir=shots", "--capture-dir is not available in the browser"},
        {"bands", "--help", "--help is not available in the browser"},
        {"bands", "--no-adlib=1", "--no-adlib takes no value"},
        {"bands", "--video=x.mkv", "--video is not available in the browser"},
        {"bands", "--trace=t.trace", "--trace is not available in the browser"},
        {"bands", "--frames=dir", "--frames is not available in the browser"},
        {"bands", "--from=1", "--from is not available in the browser"},
        {"bands", "--to=2", "--to is not available in the browser"},
        {"bands", "--capture-size=native", "--capture-size is not available in the browser"},
        {"bands", "--audio-latency=50", "--audio-latency is not available in the browser"},
        {"bands", "--trace-reads", "--trace-reads is not available in the browser"},
        {"bands", "--programs=intro", "unknown option '--programs'"},
        {"bands", "--machine=8088\r", "a control character in '--machine=8088\\x0d'"},
        {"bands", "--keys=1:esc\x1b]0;t\x07", "a control character in '--keys=1:esc\\x1b]0;t\\x07'"},
        {"ba\tnds", "", "unknown program 'ba\\x09nds' (bands, sets, both)"},
        {"bands", "--machine=8088\n--machine=486dx2-66", "--machine given twice"},
        {"bands", "--content=keywait", "unknown option '--content'"},
        {"sets", "--content=other", "other: no such content set"},
    };
    // Name and lines are added to the output because all rows fail at this same source line.
    for (const Case& c : cases) EXPECT_EQ(parse(c.name, c.lines).error, c.error) << c.name << " " << c.lines;
}

// make() runs inside ParsePageStart, so the set is settled before a session starts. With nothing
// in `before`, the list is kKeyWait alone.
TEST_F(PageStartTest, ContentSetChosenBeforeTheRun) {
    const PageStart s = parse("sets", "--content=keywait");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.programs.size(), 1u);
    EXPECT_TRUE(static_cast<bool>(s.programs[0].run));
}

TEST_F(PageStartTest, SeveralProgramsTakeTheContentSetWhereTheyCanAndEndAtThePrompt) {
    const PageStart s = parse("both", "--content=keywait");
    ASSERT_EQ(s.error, "");
    // WithSets copies `before` first and then adds kKeyWait, so the order checked here is the
    // order in which the programs stand in the list.
    ASSERT_EQ(s.programs.size(), 2u);
    EXPECT_EQ(s.programs[0].dosName, tp::kRetraceBands.dosName);
    EXPECT_EQ(s.programs[1].dosName, tp::kKeyWait.dosName);
    EXPECT_TRUE(s.session.promptAtEnd);
    // The throw leaves no list at all: a wrong set refuses the whole request, though kRetraceBands
    // does not use it.
    EXPECT_EQ(parse("both", "--content=other").error, "other: no such content set");
}

}  // namespace
}  // namespace host
