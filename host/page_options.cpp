#include "host/page_options.h"

#include <exception>
#include <vector>

#include "host/option_table.h"

namespace host {
namespace {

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

// The first option given that a page cannot honour, or nullptr.
const char* OptionNotForAPage(const HostOptions& o) {
    if (o.headless) return "--headless";
    if (!o.screenshots.empty()) return "--screenshot";
    if (!o.textDump.empty()) return "--text-dump";
    if (!o.wav.empty()) return "--wav";
    if (!o.audio.empty()) return "--audio";
    if (!o.oplCapture.empty()) return "--opl-capture";
    if (!o.captions.empty()) return "--captions";
    if (!o.captureDir.empty()) return "--capture-dir";
    if (o.scale != 0) return "--scale";
    if (o.fullscreen) return "--fullscreen";
    return nullptr;
}

}  // namespace

PageStart ParsePageStart(std::span<const WebProgram> programs, std::string_view name, std::string_view optionLines) {
    PageStart start;
    const WebProgram* chosen = nullptr;
    std::string known;
    for (const WebProgram& p : programs) {
        if (p.name == name) chosen = &p;
        known += (known.empty() ? "" : ", ") + std::string(p.name);
    }
    if (chosen == nullptr) {
        start.error = "unknown program '" + std::string(name) + "' (" + known + ")";
        return start;
    }
    const std::vector<std::string_view> args = SplitLines(optionLines);
    if (const char* question = QuestionNotForAPage(args)) {
        start.error = std::string(question) + " is not available in the browser";
        return start;
    }
    HostOptions options;
    GivenOptions given;
    std::vector<std::string> warnings;
    start.error = ReadOptionWords(args, given);
    if (start.error.empty()) start.error = ApplyGivenOptions(given, options, warnings);
    if (!start.error.empty()) return start;
    if (const char* option = OptionNotForAPage(options)) {
        start.error = std::string(option) + " is not available in the browser";
        return start;
    }
    start.programs = chosen->programs;
    if (!options.content.empty()) {
        bool taken = false;
        for (ProgramInfo& program : start.programs) {
            if (!program.withContent) continue;
            try {
                program.run = program.withContent(options.content);
            } catch (const std::exception& e) {
                start.error = e.what();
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
    start.session.promptAtEnd = chosen->promptAtEnd;
    return start;
}

}  // namespace host
