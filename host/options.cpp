#include "host/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <set>

#include "host/key_map.h"

#ifndef XP_VERSION
#define XP_VERSION "0.0.0"
#endif

namespace host {
namespace {

const std::set<std::string_view> kSingleValued = {"--machine", "--max-seconds", "--text-dump", "--wav", "--audio",
                                                  "--opl-capture", "--opl-core", "--content", "--scale",
                                                  "--video", "--frames", "--trace", "--capture-size", "--from", "--to"};

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string FormatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}


// A decimal number ("2", "0.25", "1e3"), as std::from_chars reads one; the
// browser build's library has no floating-point from_chars, so strtod reads it
// once its characters are checked (no sign, space, hex, inf or nan).
std::optional<double> ParseSeconds(std::string_view text) {
    const auto decimal = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    if (text.empty() || !decimal(text.front())) return std::nullopt;
    for (const char c : text) {
        if (!decimal(c) && c != 'e' && c != 'E' && c != '-' && c != '+') return std::nullopt;
    }
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A time in seconds the virtual clock can reach; empty on success, else what is wrong.
std::string ParseTime(std::string_view text, double& seconds) {
    const auto value = ParseSeconds(text);
    if (!value) return Quoted(text) + " is not a time in seconds";
    if (*value > kMaxScriptSeconds) return Quoted(text) + " is beyond the virtual clock (at most 9e9 seconds)";
    seconds = *value;
    return {};
}

std::optional<int> ParseWhole(std::string_view text, int least, int most) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < least || value > most) return std::nullopt;
    return value;
}


// "T:KEY[,T:KEY...]"; empty on success, else what is wrong.
std::string ParseKeys(std::string_view text, std::vector<ScriptedKey>& keys) {
    if (text.empty()) return "no keys given";
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) return Quoted(item) + " is not T:KEY";
        double seconds = 0;
        if (std::string problem = ParseTime(item.substr(0, colon), seconds); !problem.empty()) return problem;
        const std::string_view name = item.substr(colon + 1);
        const auto code = ScriptedKeyForName(name);
        if (!code) return "unknown key " + Quoted(name) + "; known keys: " + ScriptedKeyNames();
        keys.push_back(ScriptedKey{seconds, code->make, code->extended});
        if (comma != std::string_view::npos && text.empty()) return "empty key after ','";
    }
    return {};
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
    CommandLine result;
    HostOptions& o = result.options;
    const auto fail = [&](std::string message) {
        result.action = CommandLine::Action::Error;
        result.error = std::move(message);
        return result;
    };
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view option = args[i];
        std::optional<std::string_view> attached;  // --option=value
        if (const std::size_t eq = option.find('='); option.starts_with("--") && eq != std::string_view::npos) {
            attached = option.substr(eq + 1);
            option = option.substr(0, eq);
        }
        const auto flag = [&]() { return !attached.has_value(); };
        std::string_view value;
        const auto takeValue = [&]() {
            if (attached) {
                value = *attached;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        const auto needsValue = [&](std::string_view what) {
            return fail(std::string(option) + " needs " + std::string(what));
        };
        // An option of one value may be given once: a second would silently win.
        if (kSingleValued.contains(option) && !seen.insert(std::string(option)).second) {
            return fail(std::string(option) + " given twice");
        }

        if ((option == "--help" || option == "-h") && flag()) {
            result.action = CommandLine::Action::Help;
            return result;
        } else if (option == "--version" && flag()) {
            result.action = CommandLine::Action::Version;
            return result;
        } else if (option == "--headless" && flag()) {
            o.headless = true;
        } else if (option == "--fullscreen" && flag()) {
            o.fullscreen = true;
        } else if (option == "--no-adlib" && flag()) {
            o.noAdlib = true;
        } else if (option == "--no-sb" && flag()) {
            o.noSoundBlaster = true;
        } else if (option == "--machine") {
            if (!takeValue()) return needsValue("a machine name");
            o.machine = pc::FindProfile(value);
            if (o.machine == nullptr) return fail("--machine: unknown machine " + Quoted(value) + " (see --help)");
        } else if (option == "--keys") {
            if (!takeValue()) return needsValue("T:KEY[,T:KEY...]");
            if (std::string problem = ParseKeys(value, o.keys); !problem.empty()) return fail("--keys: " + problem);
        } else if (option == "--max-seconds") {
            if (!takeValue()) return needsValue("a number of seconds");
            const auto seconds = ParseSeconds(value);
            if (!seconds || *seconds <= 0) return fail("--max-seconds: " + Quoted(value) + " is not a positive number");
            double limit = 0;
            if (std::string problem = ParseTime(value, limit); !problem.empty()) return fail("--max-seconds: " + problem);
            o.maxSeconds = limit;
        } else if (option == "--screenshot") {
            if (!takeValue()) return needsValue("T:FILE.png");
            const std::size_t colon = value.find(':');
            if (colon == std::string_view::npos || colon + 1 == value.size()) {
                return fail("--screenshot: " + Quoted(value) + " is not T:FILE.png");
            }
            double seconds = 0;
            if (std::string problem = ParseTime(value.substr(0, colon), seconds); !problem.empty()) {
                return fail("--screenshot: " + problem);
            }
            o.screenshots.push_back(ScreenshotRequest{seconds, std::string(value.substr(colon + 1))});
        } else if (option == "--text-dump" || option == "--wav" || option == "--audio" || option == "--opl-capture") {
            if (!takeValue() || value.empty()) return needsValue("a file name");
            std::filesystem::path& target = option == "--text-dump" ? o.textDump
                                            : option == "--wav"     ? o.wav
                                            : option == "--audio"   ? o.audio
                                                                    : o.oplCapture;
            target = std::string(value);
        } else if (option == "--content") {
            if (!takeValue() || value.empty()) return needsValue("a content set name or directory");
            o.content = std::string(value);
        } else if (option == "--programs") {
            if (!takeValue() || value.empty()) return needsValue("a list of programs");
            o.programs = std::string(value);
        } else if (option == "--opl-core") {
            if (!takeValue() || value.empty()) return needsValue("a core name");
            o.oplCore = std::string(value);
        } else if (option == "--scale") {
            if (!takeValue()) return needsValue("a number");
            const auto scale = ParseWhole(value, 1, 16);
            if (!scale) return fail("--scale: " + Quoted(value) + " is not a whole number from 1 to 16");
            o.scale = *scale;
        } else if (option == "--audio-latency") {
            if (!takeValue()) return needsValue("a number of milliseconds");
            const auto ms = ParseWhole(value, 10, 250);
            if (!ms) return fail("--audio-latency: " + Quoted(value) + " is not a whole number of milliseconds from 10 to 250");
            o.audioLatencyMs = *ms;
        } else if (option == "--video" || option == "--frames" || option == "--trace") {
            if (!takeValue() || value.empty()) return needsValue(option == "--frames" ? "a directory" : "a file name");
            (option == "--video" ? o.video : option == "--frames" ? o.frames : o.trace) = std::string(value);
        } else if (option == "--trace-reads" && flag()) {
            o.traceReads = true;
        } else if (option == "--capture-size") {
            if (!takeValue()) return needsValue("native or display");
            if (value != "native" && value != "display") {
                return fail("--capture-size: " + Quoted(value) + " is neither native nor display");
            }
            o.captureSize = value == "native" ? CaptureSize::Native : CaptureSize::Display;
        } else if (option == "--from" || option == "--to") {
            if (!takeValue()) return needsValue("a time in seconds");
            double seconds = 0;
            if (std::string problem = ParseTime(value, seconds); !problem.empty()) {
                return fail(std::string(option) + ": " + problem);
            }
            (option == "--from" ? o.fromSeconds : o.toSeconds) = seconds;
            if (option == "--to" && seconds == 0) return fail("--to: the outputs would cover no time at all");
        } else if (option.starts_with("-")) {
            return attached ? fail(std::string(option) + " takes no value") : fail("unknown option " + Quoted(option));
        } else {
            return fail("unexpected argument " + Quoted(option) + " (the program takes none)");
        }
    }
    if (o.headless && (o.fullscreen || o.scale != 0)) {
        result.warnings.push_back(std::string(o.fullscreen ? "--fullscreen" : "--scale") +
                                  " has no effect with --headless (there is no window)");
    }
    if (o.toSeconds > 0 && o.toSeconds <= o.fromSeconds) {
        return fail("--to " + FormatSeconds(o.toSeconds) + " is not after --from " + FormatSeconds(o.fromSeconds));
    }
    if (o.traceReads && o.trace.empty()) return fail("--trace-reads needs --trace FILE");
    return result;
}

std::string HelpText(std::string_view programName) {
    std::string text = "Usage: " + std::string(programName) + " [OPTION]...\n";
    text +=
        "Runs the program on a virtual PC: in a window with sound, in real time, or\n"
        "headless, as fast as the host allows.\n"
        "\n"
        "  --headless               no window and no audio device\n"
        "  --machine NAME           machine profile:\n";
    for (const pc::MachineProfile& p : pc::AllProfiles()) {
        std::string name(p.name);
        name.resize(12, ' ');
        text += "                             " + name + std::string(p.description) + "\n";
    }
    text +=
        "  --keys T:KEY[,T:KEY...]  scripted key presses at T seconds of virtual time, each\n"
        "                           released 100 ms later (esc, space, enter, a-z, 0-9, ...)\n"
        "  --max-seconds S          power off after S seconds of virtual time (exit status 124)\n"
        "  --screenshot T:FILE.png  the displayed image at T seconds, 1280x960 (repeatable)\n"
        "  --text-dump FILE         at the end, the 80x25 text screen and the cursor\n"
        "  --wav FILE               the mixed audio of the run as WAV (RF64 past 4 GB)\n"
        "  --audio FILE             the same as .wav, .flac or .w64, by the name\n"
        "  --opl-capture FILE.dro   the FM register writes as a DOSBox Raw OPL file\n"
        "  --opl-core NAME          the FM chip's emulator core: nuked (default), woody or mame\n"
        "  --content NAME|DIR       the content set of a program built from one (scroller)\n"
        "  --video FILE.mkv|.mp4    every displayed frame at the VGA's 70.086 Hz with the mixed\n"
        "                           audio: .mkv lossless (FFV1, FLAC), .mp4 H.264 and AAC\n"
        "  --frames DIR             every displayed frame as DIR/000000.png ..., and frames.tsv\n"
        "  --capture-size SIZE      display (1280x960, default) or native (the mode's own pixels;\n"
        "                           mode 13h as 320x200 palette PNGs) for video, frames, screenshots\n"
        "  --from T, --to T         the outputs cover virtual time T to T only; the run before\n"
        "                           --from goes as fast as it can, a headless run ends at --to\n"
        "  --trace FILE             port writes, BIOS/DOS/console calls, interrupts, vectors and\n"
        "                           mode sets, one line each with the virtual time in ns\n"
        "  --trace-reads            the trace also has port reads (repeats folded)\n"
        "  --no-adlib               no AdLib card in the machine\n"
        "  --no-sb                  no Sound Blaster card in the machine\n"
        "  --scale N                window of N x 320x240 pixels (default: the largest that fits)\n"
        "  --fullscreen             start in fullscreen; Alt+Enter toggles\n"
        "  --audio-latency MS       sound latency to start with, 10 to 250 ms (default 30;\n"
        "                           it grows by itself when the host cannot keep up)\n"
        "  -h, --help               this text\n"
        "  --version                the version\n"
        "\n"
        "Exit status: 2 for a bad or repeated option, or outputs refused before the run\n"
        "(two on one file, a screenshot not named .png, a capture not named .dro, a\n"
        "video not named .mkv or .mp4, --to not after --from);\n"
        "1 when an output could not be written or no display is available; else 3 when\n"
        "the program left an interrupt vector changed, 124 when --max-seconds ended\n"
        "the run, 130 or 143 when SIGINT or SIGTERM ended a headless run (outputs\n"
        "finished), or the program's exit code.\n"
        "\n"
        "Some programs wait for a key: the intro's second scene ends only on Escape,\n"
        "the end screen shows its picture until a key. Headless, give the keys with\n"
        "--keys (e.g. --keys 40:esc) or end the run with --max-seconds; otherwise\n"
        "the run (and its recording) goes on without end.\n";
    return text;
}

std::string VersionText(std::string_view programName) {
    return std::string(programName) + " " XP_VERSION "\n";
}

SessionOptions ToSessionOptions(const HostOptions& options) {
    SessionOptions s;
    s.profile = *options.machine;
    s.adlib = !options.noAdlib;
    s.soundBlaster = !options.noSoundBlaster;
    s.keys = options.keys;
    s.maxSeconds = options.maxSeconds;
    s.oplCore = options.oplCore;
    s.captureOpl = !options.oplCapture.empty();
    s.promptAtEnd = options.promptAtEnd;
    return s;
}

}  // namespace host
