/*
 * Turns a program name and option lines from the page into a PageStart, or into one line saying
 * why not. The checks run in a fixed order: name, control characters, help and version requests,
 * the option words, options a page cannot honour, then the values. The first error returns at
 * once, so later steps can rely on the earlier ones. The program's own values then go to its
 * make(), the rest into the session.
 */
#include "host/options/page_options.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <vector>

#include "host/options/option_table.h"
#include "lib/text/ascii.h"
#include "lib/text/did_you_mean.h"

namespace host {
namespace {

// Empty lines are dropped, so a trailing newline adds no option: "a\n\nb\n" gives "a" and "b". A
// '\r' stays in its line and is refused later as a control character. The views point into `text`,
// which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty()) lines.push_back(line);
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
constexpr std::string_view kPageOptions[] = {"machine", "opl-core",    "no-adlib", "no-sb",
                                             "keys",    "max-seconds", "content"};

// The first option given that a page cannot honour, or empty.
std::string OptionNotForAPage(std::span<const OptionSpec> table, const GivenOptions& given) {
    // `given` is indexed like the table, so the option reported is the first in table order,
    // whatever the order of the lines.
    for (std::size_t i = 0; i < table.size() && i < given.size(); ++i) {
        if (given[i].empty()) continue;
        if (std::find(std::begin(kPageOptions), std::end(kPageOptions), table[i].name) == std::end(kPageOptions)) {
            return table[i].longName();
        }
    }
    return {};
}

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and pass as
        // below 0x20, so UTF-8 text would be refused.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// A value in a message: quoted, control characters as \xNN, long ones cut.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 60;
    std::string out = "'";
    // The limit counts characters of the input, so an escape uses up one of the 60 and not four. A
    // carriage return, 0x0D, gives kHex[0] and kHex[13]: \x0d.
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u < 0x20 || u == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += {'\\', 'x', kHex[u >> 4], kHex[u & 15]};
        } else {
            out += text[i];
        }
    }
    if (text.size() > kShown) out += "...";
    return out + "'";
}

}  // namespace

PageStart ParsePageStart(std::span<const ProgramDescription> programs, std::string_view name,
                         std::string_view optionLines) {
    PageStart start;
    const ProgramDescription* chosen = nullptr;
    std::vector<std::string_view> known;
    for (const ProgramDescription& p : programs) {
        // The loop goes on after a match because the error message needs every name.
        if (xp::EqualIgnoringAsciiCase(p.name, name)) chosen = &p;
        known.push_back(p.name);
    }
    if (chosen == nullptr || HasControlCharacter(name)) {
        const std::string suggestion = HasControlCharacter(name) ? "" : xp::DidYouMean(name, known);
        start.error = "unknown program " + Quoted(name) + suggestion + " (" + xp::NameList(known) + ")";
        return start;
    }
    const std::vector<std::string_view> args = SplitLines(optionLines);
    for (const std::string_view arg : args) {
        if (HasControlCharacter(arg)) {
            start.error = "a control character in " + Quoted(arg);
            return start;
        }
    }
    // Must come before ReadOptionWords: --help is no option of the table and would be reported as
    // unknown.
    if (const char* question = QuestionNotForAPage(args)) {
        start.error = std::string(question) + " is not available in the browser";
        return start;
    }
    const std::vector<OptionSpec> table = OptionTableFor(chosen->options);
    HostOptions options;
    GivenOptions given;
    std::vector<std::string> warnings;
    start.error = ReadOptionWords(table, args, given);
    if (!start.error.empty()) return start;
    if (const std::string option = OptionNotForAPage(table, given); !option.empty()) {
        start.error = option + " is not available in the browser";
        return start;
    }
    start.error = ApplyGivenOptions(table, given, options, warnings);
    if (!start.error.empty()) return start;
    // make() may throw over a value that only the program can judge, such as a content set it does
    // not have; the exception's text becomes the error line.
    try {
        start.programs = chosen->make(options.programOptions);
    } catch (const std::exception& e) {
        start.error = e.what();
        return start;
    }
    start.session = ToSessionOptions(options);
    // Set after ToSessionOptions, whose result replaces the whole session.
    start.session.promptAtEnd = chosen->promptAtEnd;
    return start;
}

}  // namespace host
