/*
 * Turns a program name and lines of option text into a PageStart that holds either what to run or
 * one line of error. ParsePageStart makes its checks in a fixed order and returns at the first
 * that fails: the name, control characters, questions such as --help, the words, the options a
 * page may use, their values, and last the content set. The helpers keep no state, and the split
 * lines are views of the caller's text, which must stay alive during the call.
 */
#include "host/page_options.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <iterator>
#include <vector>

#include "host/option_table.h"

namespace host {
namespace {

// Empty lines are left out: "a\n\nb\n" gives "a" and "b". A carriage return stays in its line and
// is refused later as a control character.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty()) lines.push_back(line);
        // Without the test for npos, end + 1 would wrap to 0 and the last line would come round
        // forever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

// A request the command line answers without a run, or nullptr.
const char* QuestionNotForAPage(std::span<const std::string_view> words) {
    for (const std::string_view word : words) {
        if (word == "--help" || word == "-h") return "--help";
        if (word == "--version") return "--version";
    }
    return nullptr;
}

// The options a page run honours; every other one (files written, capture,
// window and device settings) it cannot.
constexpr std::string_view kPageOptions[] = {"machine", "opl-core", "no-adlib", "no-sb",
                                             "keys",    "max-seconds", "content"};

// The first option given that a page cannot honour, or empty.
std::string OptionNotForAPage(const GivenOptions& given) {
    // The two lists run in parallel: given[i] holds what was given for table[i], and is empty when
    // that option was not. So the table's order, not the page's, decides which option is named
    // first.
    const std::span<const OptionSpec> table = HostOptionTable();
    for (std::size_t i = 0; i < table.size() && i < given.size(); ++i) {
        if (given[i].empty()) continue;
        // A list of what is allowed, so an option added to the table stays refused here until it
        // is named in kPageOptions.
        if (std::find(std::begin(kPageOptions), std::end(kPageOptions), table[i].name) == std::end(kPageOptions)) {
            return table[i].longName();
        }
    }
    return {};
}

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up, as in UTF-8 text, would be negative and pass
        // for control characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// A value in a message: quoted, control characters as \xNN, long ones cut.
std::string Quoted(std::string_view text) {
    // Counts bytes of the input, not of the message: sixty control characters come out as 240.
    constexpr std::size_t kShown = 60;
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u < 0x20 || u == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            // A newline, 0x0a, becomes \x0a: the upper four bits pick '0' and the lower four 'a'.
            out += {'\\', 'x', kHex[u >> 4], kHex[u & 15]};
        } else {
            out += text[i];
        }
    }
    if (text.size() > kShown) out += "...";
    return out + "'";
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes go first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

PageStart ParsePageStart(std::span<const WebProgram> programs, std::string_view name, std::string_view optionLines) {
    PageStart start;
    const WebProgram* chosen = nullptr;
    std::string known;
    for (const WebProgram& p : programs) {
        // The loop goes on after a match, since known must name every program for the message.
        if (SameNameIgnoringCase(p.name, name)) chosen = &p;
        known += (known.empty() ? "" : ", ") + std::string(p.name);
    }
    if (chosen == nullptr || HasControlCharacter(name)) {
        start.error = "unknown program " + Quoted(name) + " (" + known + ")";
        return start;
    }
    const std::vector<std::string_view> args = SplitLines(optionLines);
    for (const std::string_view arg : args) {
        if (HasControlCharacter(arg)) {
            start.error = "a control character in " + Quoted(arg);
            return start;
        }
    }
    if (const char* question = QuestionNotForAPage(args)) {
        start.error = std::string(question) + " is not available in the browser";
        return start;
    }
    HostOptions options;
    GivenOptions given;
    std::vector<std::string> warnings;
    start.error = ReadOptionWords(args, given);
    if (!start.error.empty()) return start;
    if (const std::string option = OptionNotForAPage(given); !option.empty()) {
        start.error = option + " is not available in the browser";
        return start;
    }
    start.error = ApplyGivenOptions(given, options, warnings);
    if (!start.error.empty()) return start;
    // A copy, so the runs replaced below leave the caller's list as it was.
    start.programs = chosen->programs;
    if (!options.content.empty()) {
        bool taken = false;
        for (ProgramInfo& program : start.programs) {
            if (!program.withContent) continue;
            try {
                program.run = program.withContent(options.content);
            } catch (const std::exception& e) {
                start.error = e.what();
                // Programs before the failing one may already have their new run; a failed start
                // carries none of them.
                start.programs.clear();
                return start;
            }
            taken = true;
        }
        if (!taken) {
            start.error = "--content: this program has no content sets";
            start.programs.clear();
            return start;
        }
    }
    start.session = ToSessionOptions(options);
    // Has to follow the line above, which replaces the whole session.
    start.session.promptAtEnd = chosen->promptAtEnd;
    return start;
}

}  // namespace host
