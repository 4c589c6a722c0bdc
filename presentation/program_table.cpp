/*
 * Holds the fixed table of programs the presentation can run and looks up a comma-separated list
 * of names in it. The table's order is also the order of the default list, and its names are those
 * quoted in error messages.
 */
#include "presentation/program_table.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "endpic/end_screen.h"
#include "intro/intro.h"
#include "intro/sound/bank.h"
#include "scroller/program.h"

namespace presentation {
namespace {

// Comparing with both ends also compares lengths, so "intro" does not match "intros".
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts matter: tolower is undefined for a negative char other than EOF.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string Names(std::span<const ProgramEntry> table) {
    std::string names;
    for (const ProgramEntry& entry : table) {
        if (!names.empty()) names += ',';
        names += entry.name;
    }
    return names;
}

}  // namespace

std::span<const ProgramEntry> IssuePrograms() {
    // Built on the first call and kept until exit, so the returned span stays valid.
    static const std::array<ProgramEntry, 3> programs{{
        {"intro", {.dosName = "INTRO",
                   .run = &intro::Run,
                   .runTellingWords = &intro::RunTellingWords,
                   .awaitedKey = host::AwaitedKey{0x01, intro::kSceneTwoBegunAtTheSoonestSeconds,
                                                  intro::kSceneTwoBegunAfterAnEscapeSeconds},
                   .dosFiles = {intro::kBankFileName}}},
        {"scroller", scroller::ScrollerProgram()},
        {"endpic", {.dosName = "ENDPIC", .run = &endpic::Run, .awaitedKey = host::AwaitedKey{}}},
    }};
    return programs;
}

std::string DefaultProgramList() { return Names(IssuePrograms()); }

ProgramList ParseProgramList(std::string_view text, std::span<const ProgramEntry> table) {
    ProgramList list;
    // Clears the programs already found, so a refused list is empty.
    const auto refuse = [&](std::string message) {
        list.programs.clear();
        list.error = std::move(message);
        return list;
    };
    while (true) {
        const std::size_t comma = text.find(',');
        // Spaces are part of the name here.
        const std::string_view name = text.substr(0, comma);
        if (name.empty()) return refuse("an empty name in the list (the programs are " + Names(table) + ")");
        const auto entry = std::find_if(table.begin(), table.end(),
                                        [&](const ProgramEntry& e) { return SameName(e.name, name); });
        if (entry == table.end()) {
            return refuse("unknown program '" + std::string(name) + "' (the programs are " + Names(table) + ")");
        }
        // Stores a copy, so a name given twice yields two entries and the table is unchanged.
        list.programs.push_back(entry->program);
        if (comma == std::string_view::npos) return list;
        // After a trailing comma this leaves an empty text, which the next turn refuses.
        text = text.substr(comma + 1);
    }
}

}  // namespace presentation
