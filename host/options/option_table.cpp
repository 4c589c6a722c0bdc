/*
 * Turns option text into HostOptions and back through a table whose rows each carry a setter and a
 * getter. ReadOptionWords sorts command line words into one list of values per row, and
 * ApplyGivenOptions then runs the setters and checks the options against each other. The row index
 * is the link between those two steps, so both must be given the same table. Problems travel as
 * strings: an empty one means success, and the first one that is not empty ends the work.
 */
#include "host/options/option_table.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "host/options/key_map.h"
#include "lib/text/ascii.h"
#include "lib/text/did_you_mean.h"
#include "lib/text/seconds.h"
#include "pc/keyboard.h"
#include "pc/opl_core.h"

namespace host {
namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// A decimal number ("2", "0.25", "1e3"), as std::from_chars reads one; the
// browser build's library has no floating-point from_chars, so strtod reads it
// once its characters are checked (no sign, space, hex, inf or nan).
std::optional<double> ParseSeconds(std::string_view text) {
    // The first character must pass this stricter test, as the loop below also lets signs through
    // for the exponent: "1e-3" is accepted, "-1" and "+1" are not. Times are therefore never
    // negative, and callers need no check for that.
    const auto decimal = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    if (text.empty() || !decimal(text.front())) return std::nullopt;
    for (const char c : text) {
        if (!decimal(c) && c != 'e' && c != 'E' && c != '-' && c != '+') return std::nullopt;
    }
    // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The character check still lets malformed numbers through, and this catches them: for "1-2"
    // strtod stops after the first of three characters, and for "." it converts nothing. "1e999"
    // is read to the end but overflows to infinity, so it fails the second test.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A time in seconds the virtual clock can reach; empty on success, else what is wrong.
std::string ParseTime(std::string_view text, double& seconds) {
    const auto value = ParseSeconds(text);
    if (!value) return Quoted(text) + " is not a time in seconds";
    if (*value > kMaxScriptSeconds) return Quoted(text) + " is beyond the virtual clock (at most 9e9 seconds)";
    // Written only on success, so a caller's old value survives a bad text.
    seconds = *value;
    return {};
}

// Reads a decimal integer with both bounds included. from_chars reports overflow through ec and
// stops at the first character it cannot use, so ptr must have reached the end: with bounds 1 and
// 16, "16" passes, while "17", "2.5", "4x" and "" give nullopt.
std::optional<int> ParseWhole(std::string_view text, int least, int most) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < least || value > most) return std::nullopt;
    return value;
}

// "T:KEY[,T:KEY...]"; empty on success, else what is wrong.
std::string ParseKeys(std::string_view text, std::vector<ScriptedKey>& keys) {
    // An empty text would skip the loop and pass as a success with no keys.
    if (text.empty()) return "no keys given";
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        // Without a comma this was the last item, and the emptied text ends the loop. The rest is
        // cut off before the item is examined, which the check at the bottom of the loop relies
        // on.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // "1:space, 2:esc": spaces around an item are only for the eye.
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        // Only the outer spaces are gone by now. In "1 :esc" the time is still "1 " with its
        // space, which ParseTime refuses.
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) return Quoted(item) + " is not T:KEY";
        double seconds = 0;
        if (std::string problem = ParseTime(item.substr(0, colon), seconds); !problem.empty()) return problem;
        const std::string_view name = item.substr(colon + 1);
        const auto code = ScriptedKeyForName(name);
        if (!code) {
            return "unknown key " + Quoted(name) + xp::DidYouMean(name, pc::Keyboard::KeyNames()) +
                "; known keys: " + ScriptedKeyNames();
        }
        // Keys are appended, so repeated --keys options add up. When a later item is wrong, the
        // keys before it are already in the vector.
        keys.push_back(ScriptedKey{seconds, code->make, code->extended});
        // A trailing comma, as in "1:esc,", leaves nothing for another round, and the loop would
        // end as if all were well. A doubled comma in the middle is caught elsewhere: its empty
        // item has no colon.
        if (comma != std::string_view::npos && text.find_first_not_of(' ') == std::string_view::npos) {
            return "empty key after ','";
        }
    }
    return {};
}

// The way back from a scan code to a name, for the getter of --keys. Both the make code and the
// prefix must agree, since two keys can share a make code; if several names stand for one key, the
// first in KeyNames order is returned.
std::string KeyName(const ScriptedKey& key) {
    for (const std::string_view name : pc::Keyboard::KeyNames()) {
        const auto code = pc::Keyboard::KeyCodeForName(name);
        if (code && code->make == key.makeCode && code->extended == key.extended) return std::string(name);
    }
    return "?";  // every scripted key came from a name
}

// A machine by its name in any case ("386DX40").
std::string SetMachine(HostOptions& o, std::string_view v) {
    // Gathered during the search and used only for the suggestion and the list in the error
    // message.
    std::vector<std::string_view> names;
    for (const pc::MachineProfile& p : pc::AllProfiles()) {
        if (xp::EqualIgnoringAsciiCase(p.name, v)) {
            // Points into the profile list instead of copying the profile, so the list must
            // outlive the options. The getter of --machine compares this address with that of the
            // default profile.
            o.machine = &p;
            return {};
        }
        names.push_back(p.name);
    }
    return "--machine: unknown machine " + Quoted(v) + xp::DidYouMean(v, names) + "; the machines are " +
        xp::NameList(names);
}

// An FM core by its name in any case ("NUKED"), kept as the core calls itself.
std::string SetOplCore(HostOptions& o, std::string_view v) {
    if (v.empty()) return "--opl-core needs a core name";
    std::vector<std::string_view> names;
    // The cores that can be chosen are listed here by hand; another one has to be added to be
    // accepted and to appear in the message.
    for (const pc::OplCore core : {pc::OplCore::Nuked, pc::OplCore::Woody, pc::OplCore::Mame}) {
        const std::string_view name = pc::OplCoreName(core);
        if (xp::EqualIgnoringAsciiCase(name, v)) {
            o.oplCore = std::string(name);
            return {};
        }
        names.push_back(name);
    }
    return "--opl-core: unknown FM core " + Quoted(v) + xp::DidYouMean(v, names) + "; the cores are " +
        xp::NameList(names);
}

// The getters answer with a list of values in the form the setters read. An empty list means the
// option stands at its default, so giving a default explicitly looks the same as not giving it.
std::vector<std::string> None() { return {}; }
std::vector<std::string> One(std::string value) { return {std::move(value)}; }
std::vector<std::string> FlagValue(bool set) { return set ? One("true") : None(); }
std::vector<std::string> PathValue(const std::filesystem::path& path) {
    return path.empty() ? None() : One(path.string());
}
std::vector<std::string> TextValue(const std::string& text) { return text.empty() ? None() : One(text); }

// Refuses just the empty name, which PathValue would read back as "not given". The file system is
// not consulted here. The option and needs arguments serve the message alone.
std::string SetPath(std::filesystem::path& target, std::string_view option, std::string_view needs,
                    std::string_view value) {
    if (value.empty()) return "--" + std::string(option) + " needs " + std::string(needs);
    target = std::string(value);
    return {};
}

// Puts the option's name in front of ParseTime's message; on failure the target keeps its value.
std::string SetTime(double& target, std::string_view option, std::string_view value) {
    if (std::string problem = ParseTime(value, target); !problem.empty())
        return "--" + std::string(option) + ": " + problem;
    return {};
}

std::string MachineHelp() {
    std::string text = "machine profile:";
    for (const pc::MachineProfile& p : pc::AllProfiles()) {
        std::string name(p.name);
        // Pads the name to a fixed column so the descriptions line up: an 8-letter name gets 4
        // spaces. resize also cuts, so names should stay below 12 characters.
        name.resize(12, ' ');
        text += "\n  " + name + std::string(p.description);
    }
    return text;
}

// "mp4, mkv, avi or gif".
std::string HotkeyVideoNames(std::string_view last = " or ") {
    const std::span<const std::string_view> formats = HotkeyVideoFormats();
    std::string text;
    // The separator depends on the position: none before the first name, the given last one before
    // the final name, a comma elsewhere. With four formats, i = 3 gets " or ".
    for (std::size_t i = 0; i < formats.size(); ++i) {
        text += (i == 0                        ? ""
                     : i + 1 == formats.size() ? std::string(last)
                                               : std::string(", ")) +
            std::string(formats[i]);
    }
    return text;
}

// The first format is presented as the default, so the order in HotkeyVideoFormats has to agree
// with the initial hotkeyVideo in HostOptions.
std::string HotkeyVideoHelp() {
    return "the hotkey's video: " + HotkeyVideoNames() + " (default " + std::string(HotkeyVideoFormats().front()) + ")";
}

// The flags and the options that take a file name differ only in their member.
#define XP_FLAG(member)                                                                       \
    [](HostOptions& o, std::string_view v) { return o.member = v == "true", std::string(); }, \
        [](const HostOptions& o) { return FlagValue(o.member); }
// Like XP_FLAG, this expands to two lambdas with a comma between them, filling the last two fields
// of a row: the setter and the getter.
#define XP_PATH(member, option, needs)                                                      \
    [](HostOptions& o, std::string_view v) { return SetPath(o.member, option, needs, v); }, \
        [](const HostOptions& o) { return PathValue(o.member); }

// The fields of a row are name, value name, what the option needs, group, whether it may be
// repeated, help, setter and getter. The order of the rows is also the order in which
// ApplyGivenOptions runs the setters, whatever the order on the command line, so a setter should
// not depend on another option's value.
std::vector<OptionSpec> MakeTable() {
    using G = OptionGroup;
    return {
        {"headless", "", "", G::Run, false, "no window and no audio device", XP_FLAG(headless)},
        {"keys", "T:KEY[,T:KEY...]", "T:KEY[,T:KEY...]", G::Run, true,
         "scripted key presses at T seconds of virtual time, each\n"
         "released 100 ms later (esc, space, enter, a-z, 0-9, ...)",
         [](HostOptions& o, std::string_view v) {
             if (std::string problem = ParseKeys(v, o.keys); !problem.empty()) return "--keys: " + problem;
             return std::string();
         },
         [](const HostOptions& o) {
             std::string text;
             // All keys come back as one comma-separated value, even if they were given in several
             // --keys options; ParseKeys reads that form again.
             for (const ScriptedKey& key : o.keys) {
                 text += (text.empty() ? "" : ",") + xp::ExactSecondsText(key.seconds) + ":" + KeyName(key);
             }
             return TextValue(text);
         }},
        {"max-seconds", "S", "a number of seconds", G::Run, false,
         "power off after S seconds of virtual time (exit status 124)",
         [](HostOptions& o, std::string_view v) {
             // Parsed here first because ParseTime accepts zero, while zero in maxSeconds means no
             // limit was given. SetTime then reads the text again for the upper bound and stores
             // it: "0" fails here, "1e10" fails there.
             const auto seconds = ParseSeconds(v);
             if (!seconds || *seconds <= 0) return "--max-seconds: " + Quoted(v) + " is not a positive number";
             return SetTime(o.maxSeconds, "max-seconds", v);
         },
         [](const HostOptions& o) { return o.maxSeconds > 0 ? One(xp::ExactSecondsText(o.maxSeconds)) : None(); }},
        {"machine", "NAME", "a machine name", G::Machine, false, MachineHelp(), SetMachine,
         [](const HostOptions& o) {
             return o.machine == &pc::DefaultProfile() ? None() : One(std::string(o.machine->name));
         }},
        {"no-adlib", "", "", G::Machine, false, "no AdLib card in the machine", XP_FLAG(noAdlib)},
        {"no-sb", "", "", G::Machine, false, "no Sound Blaster card in the machine", XP_FLAG(noSoundBlaster)},
        {"opl-core", "NAME", "a core name", G::Machine, false,
         "the FM chip's emulator core: nuked (default), woody or mame", SetOplCore,
         [](const HostOptions& o) { return TextValue(o.oplCore); }},

        {"screenshot", "T:FILE.png", "T:FILE.png", G::Capture, true,
         "the displayed image at T seconds, 1280x960 (repeatable)",
         [](HostOptions& o, std::string_view v) {
             // The first colon splits, so the file name may contain more of them: "2:a:b.png" is
             // time 2 and file "a:b.png". A missing name is refused here, and a missing time, as
             // in ":a.png", by ParseTime.
             const std::size_t colon = v.find(':');
             if (colon == std::string_view::npos || colon + 1 == v.size()) {
                 return "--screenshot: " + Quoted(v) + " is not T:FILE.png";
             }
             double seconds = 0;
             if (std::string problem = ParseTime(v.substr(0, colon), seconds); !problem.empty()) {
                 return "--screenshot: " + problem;
             }
             o.screenshots.push_back(ScreenshotRequest{seconds, std::string(v.substr(colon + 1))});
             return std::string();
         },
         [](const HostOptions& o) {
             // One value per screenshot, not a joined one as for --keys, because a file name may
             // itself contain a comma.
             std::vector<std::string> values;
             for (const ScreenshotRequest& s : o.screenshots)
                 values.push_back(xp::ExactSecondsText(s.seconds) + ":" + s.file.string());
             return values;
         }},
        {"text-dump", "FILE", "a file name", G::Capture, false, "at the end, the 80x25 text screen and the cursor",
         XP_PATH(textDump, "text-dump", "a file name")},
        {"wav", "FILE", "a file name", G::Capture, false, "the mixed audio of the run as WAV (RF64 past 4 GB)",
         XP_PATH(wav, "wav", "a file name")},
        {"audio", "FILE", "a file name", G::Capture, false, "the same as .wav, .flac or .w64, by the name",
         XP_PATH(audio, "audio", "a file name")},
        {"opl-capture", "FILE.dro", "a file name", G::Capture, false, "the FM register writes as a DOSBox Raw OPL file",
         XP_PATH(oplCapture, "opl-capture", "a file name")},
        {"video", "FILE.mkv|.mp4|.avi|.gif", "a file name", G::Capture, false,
         "every displayed frame at the VGA's 70.086 Hz with the mixed\n"
         "audio: .mkv lossless (FFV1, FLAC), .mp4 H.264 and AAC, .avi\n"
         "compact lossless at the mode's size (ZMBV, PCM), .gif (no sound)",
         XP_PATH(video, "video", "a file name")},
        {"frames", "DIR", "a directory", G::Capture, false,
         "every displayed frame as DIR/000000.png ..., and frames.tsv", XP_PATH(frames, "frames", "a directory")},
        {"capture-size", "SIZE", "native or display", G::Capture, false,
         "display (1280x960, default) or native (the mode's own pixels;\n"
         "mode 13h as 320x200 palette PNGs) for video, frames, screenshots",
         [](HostOptions& o, std::string_view v) {
             // Exact lower case is required, unlike machine and core names. After this check,
             // whatever is not "native" must be "display".
             if (v != "native" && v != "display")
                 return "--capture-size: " + Quoted(v) + " is neither native nor display";
             o.captureSize = v == "native" ? CaptureSize::Native : CaptureSize::Display;
             return std::string();
         },
         [](const HostOptions& o) { return o.captureSize == CaptureSize::Native ? One("native") : None(); }},
        {"from", "T", "a time in seconds", G::Capture, false,
         "the outputs begin at virtual time T; the run before it goes\n"
         "as fast as it can",
         [](HostOptions& o, std::string_view v) { return SetTime(o.fromSeconds, "from", v); },
         [](const HostOptions& o) { return o.fromSeconds != 0 ? One(xp::ExactSecondsText(o.fromSeconds)) : None(); }},
        {"to", "T", "a time in seconds", G::Capture, false,
         "the outputs end at virtual time T; a headless run ends there",
         [](HostOptions& o, std::string_view v) {
             if (std::string problem = SetTime(o.toSeconds, "to", v); !problem.empty()) return problem;
             // Zero is a valid time for ParseTime, but in toSeconds it stands for "no end given",
             // so it would silently switch the limit off. For --from, zero is simply the start of
             // the run and needs no such check.
             if (o.toSeconds == 0) return std::string("--to: the outputs would cover no time at all");
             return std::string();
         },
         [](const HostOptions& o) { return o.toSeconds != 0 ? One(xp::ExactSecondsText(o.toSeconds)) : None(); }},
        {"trace", "FILE", "a file name", G::Capture, false,
         "port writes, BIOS/DOS/console calls, interrupts, vectors and\n"
         "mode sets, one line each with the virtual time in ns",
         XP_PATH(trace, "trace", "a file name")},
        {"trace-reads", "", "", G::Capture, false, "the trace also has port reads (repeats folded)",
         XP_FLAG(traceReads)},

        {"scale", "N", "a number", G::Window, false, "window of N x 320x240 pixels (default: the largest that fits)",
         [](HostOptions& o, std::string_view v) {
             // The lower bound of 1 keeps 0 free as the mark for "not given", which the getter and
             // the --headless warning both test.
             const auto scale = ParseWhole(v, 1, 16);
             if (!scale) return "--scale: " + Quoted(v) + " is not a whole number from 1 to 16";
             o.scale = *scale;
             return std::string();
         },
         [](const HostOptions& o) { return o.scale != 0 ? One(std::to_string(o.scale)) : None(); }},
        {"fullscreen", "", "", G::Window, false, "start in fullscreen; Alt+Enter toggles", XP_FLAG(fullscreen)},
        {"audio-latency", "MS", "a number of milliseconds", G::Window, false,
         "sound latency to start with, 10 to 250 ms (default 45;\n"
         "it grows by itself when the host cannot keep up)",
         [](HostOptions& o, std::string_view v) {
             const auto ms = ParseWhole(v, 10, 250);
             if (!ms) return "--audio-latency: " + Quoted(v) + " is not a whole number of milliseconds from 10 to 250";
             o.audioLatencyMs = *ms;
             return std::string();
         },
         [](const HostOptions& o) {
             // Compared with a freshly built HostOptions, so the default value is not repeated
             // here. The help text above does spell it out and has to follow any change.
             return o.audioLatencyMs != HostOptions{}.audioLatencyMs ? One(std::to_string(o.audioLatencyMs)) : None();
         }},
        {"captions", "FILE.vtt", "a file name", G::Capture, false,
         "WebVTT captions of the text on screen (scroll lines, text\n"
         "mode lines), in seconds of virtual time; a --video .mkv or\n"
         ".mp4 carries them as subtitles too (.avi and .gif do not)",
         XP_PATH(captions, "captions", "a file name")},
        {"capture-dir", "DIR", "a directory", G::Window, false,
         "the folder of the hotkeys' screenshots and recordings\n"
         "(default: xmas-presentation in the XDG pictures folder)",
         XP_PATH(captureDir, "capture-dir", "a directory")},
        {"hotkey-video", "FORMAT", "a video format", G::Window, false, HotkeyVideoHelp(),
         [](HostOptions& o, std::string_view v) {
             // Searches the same list that the help and the error message print, so a new format
             // there is accepted here without further change. Case matters: "MP4" is refused.
             for (const std::string_view format : HotkeyVideoFormats()) {
                 if (v == format) {
                     o.hotkeyVideo = std::string(v);
                     return std::string();
                 }
             }
             return "--hotkey-video: " + Quoted(v) + " is not " + HotkeyVideoNames();
         },
         [](const HostOptions& o) { return o.hotkeyVideo != HostOptions{}.hotkeyVideo ? One(o.hotkeyVideo) : None(); }},
        {"hotkey-video-size", "SIZE", "native or display", G::Window, false,
         "display (1280x960, default) or native for the hotkey's\n"
         "video (an avi or gif is always native)",
         [](HostOptions& o, std::string_view v) {
             if (v != "native" && v != "display") {
                 return "--hotkey-video-size: " + Quoted(v) + " is neither native nor display";
             }
             o.hotkeyVideoSize = v == "native" ? CaptureSize::Native : CaptureSize::Display;
             return std::string();
         },
         [](const HostOptions& o) { return o.hotkeyVideoSize == CaptureSize::Native ? One("native") : None(); }},
    };
}

#undef XP_FLAG
#undef XP_PATH

}  // namespace

std::span<const std::string_view> HotkeyVideoFormats() {
    // mp4: H.264 and AAC, about a tenth of the lossless mkv (FFV1 and FLAC);
    // avi (ZMBV, PCM) and gif (no sound): palettes at the mode's own size.
    static constexpr std::string_view kFormats[] = {"mp4", "mkv", "avi", "gif"};
    // The returned span only refers to the array, which must therefore be static to outlive the
    // call.
    return kFormats;
}

// Built once, on the first call, and kept until the program ends, so spans of it and pointers to
// its rows stay valid.
std::span<const OptionSpec> HostOptionTable() {
    static const std::vector<OptionSpec> table = MakeTable();
    return table;
}

// Builds a table for one program, its own options first and the host's after them. FindOption
// takes the first match, so a program option hides a host option of the same name.
std::vector<OptionSpec> OptionTableFor(std::span<const ProgramOption> programOptions) {
    std::vector<OptionSpec> table;
    for (const ProgramOption& option : programOptions) {
        const std::string name(option.name);
        const std::string needs = "--" + name + " needs " + std::string(option.needs);
        const bool flag = option.valueName.empty();
        // The lambdas hold their own copies of the name, the message and the check, because they
        // are called long after this loop's locals are gone. Values go into the programOptions map
        // under the option's name, as HostOptions has no member for them.
        table.push_back({option.name, option.valueName, option.needs, OptionGroup::Run, false, option.help,
                         [name, needs, flag, check = option.check](HostOptions& o, std::string_view v) {
                             if (flag) {  // "true" or "false"; a flag that is off is not given
                                 if (v == "true")
                                     o.programOptions[name] = "true";
                                 else
                                     o.programOptions.erase(name);
                                 return std::string();
                             }
                             // Tested before the program's own check, which thus never sees an
                             // empty value.
                             if (v.empty()) return needs;
                             if (check) {
                                 if (std::string problem = check(v); !problem.empty())
                                     return "--" + name + ": " + problem;
                             }
                             // Stored only once the check has passed, so the map holds accepted
                             // values.
                             o.programOptions[name] = std::string(v);
                             return std::string();
                         },
                         [name](const HostOptions& o) {
                             const auto value = o.programOptions.find(name);
                             return value == o.programOptions.end() ? None() : One(value->second);
                         }});
    }
    const std::span<const OptionSpec> host = HostOptionTable();
    // The host rows are copied and their indexes shift: with two program options, host row 0
    // becomes row 2. Values sorted by one table must not be applied with the other.
    table.insert(table.end(), host.begin(), host.end());
    return table;
}

// Returns a pointer into the caller's table, or null if no name matches exactly. ReadOptionWords
// computes the row index from it, so it must not point to a copy.
const OptionSpec* FindOption(std::span<const OptionSpec> table, std::string_view name) {
    for (const OptionSpec& spec : table) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

// Works in both directions: "headless" becomes "no-headless", and "no-adlib" becomes "adlib".
std::string NegatedName(const OptionSpec& flag) {
    const std::string_view name = flag.name;
    return name.starts_with("no-") ? std::string(name.substr(3)) : "no-" + std::string(name);
}

// An option that really has the name takes precedence over a negation, hence the last condition.
const OptionSpec* FindNegatedFlag(std::span<const OptionSpec> table, std::string_view name) {
    for (const OptionSpec& spec : table) {
        if (spec.isFlag() && NegatedName(spec) == name && FindOption(table, name) == nullptr) return &spec;
    }
    return nullptr;
}

std::string UnknownOption(std::span<const OptionSpec> table, std::string_view word,
                          std::span<const std::string_view> others) {
    std::vector<std::string> names;
    for (const OptionSpec& spec : table) {
        // Flags enter the suggestions in both forms, so a misspelt negation can be matched as
        // well.
        names.push_back(spec.longName());
        if (spec.isFlag()) names.push_back("--" + NegatedName(spec));
    }
    for (const std::string_view other : others) names.emplace_back(other);
    return "unknown option " + Quoted(word) + xp::DidYouMean(word, names);
}

std::string ApplyGivenOptions(std::span<const OptionSpec> table, const GivenOptions& given, HostOptions& options,
                              std::vector<std::string>& warnings) {
    // Stops at the shorter of the two, so a list that was never resized just means fewer or no
    // options given.
    for (std::size_t i = 0; i < table.size() && i < given.size(); ++i) {
        const OptionSpec& spec = table[i];
        const std::vector<GivenValue>& values = given[i];
        // An option of one value may be given once: a second would silently win.
        if (!spec.repeatable && values.size() > 1)
            return (values[1].where.empty() ? "" : values[1].where + ": ") + spec.longName() + " given twice";
        for (const GivenValue& value : values) {
            if (std::string problem = spec.set(options, value.text); !problem.empty()) {
                return (value.where.empty() ? "" : value.where + ": ") + problem;
            }
        }
    }
    // This and the checks below compare several options, so they have to wait until all setters
    // have run. Here it is only a warning and the run goes on; with both window options set,
    // --fullscreen alone is named.
    if (options.headless && (options.fullscreen || options.scale != 0)) {
        warnings.push_back(std::string(options.fullscreen ? "--fullscreen" : "--scale") +
                           " has no effect with --headless (there is no window)");
    }
    // Zero means no end was given and is left out. Equal times are refused as well: --from 5 with
    // --to 5 would cover nothing.
    if (options.toSeconds > 0 && options.toSeconds <= options.fromSeconds) {
        return "--to " + xp::ExactSecondsText(options.toSeconds) + " is not after --from " +
            xp::ExactSecondsText(options.fromSeconds);
    }
    if (options.traceReads && options.trace.empty()) return "--trace-reads needs --trace FILE";
    return {};
}

// Only sorts the words by row; the values are read later by the setters. Negations become the text
// "false" in the row of their flag.
std::string ReadOptionWords(std::span<const OptionSpec> table, std::span<const std::string_view> words,
                            GivenOptions& given) {
    // Resizing keeps the values already present, so those from the words are added behind them and
    // count towards "given twice".
    given.resize(table.size());
    for (const std::string_view word : words) {
        if (!word.starts_with("--")) return "unexpected argument " + Quoted(word) + " (the program takes none)";
        const std::size_t eq = word.find('=');
        // The first '=' ends the name, so a value may contain others. In "--scale=4" it is at
        // index 7, and the 5 characters from index 2 are "scale".
        const std::string_view name = word.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
        const OptionSpec* spec = FindOption(table, name);
        const OptionSpec* negated = spec == nullptr ? FindNegatedFlag(table, name) : nullptr;
        if (negated != nullptr) {
            if (eq != std::string_view::npos) return "--" + std::string(name) + " takes no value";
            // The distance from the start of the table is the row index. The empty second field is
            // the place, which words of the command line do not have.
            given[negated - table.data()].push_back({"false", ""});
            continue;
        }
        if (spec == nullptr) return UnknownOption(table, word.substr(0, eq));
        if (spec->isFlag()) {
            if (eq != std::string_view::npos) return spec->longName() + " takes no value";
            given[spec - table.data()].push_back({"true", ""});
        } else {
            // The value must be in the same word: "--scale 4" stops at "--scale". An empty value,
            // as in "--wav=", gets past this point and is left to the setter to refuse.
            if (eq == std::string_view::npos) return spec->longName() + " needs " + std::string(spec->needs);
            given[spec - table.data()].push_back({std::string(word.substr(eq + 1)), ""});
        }
    }
    return {};
}

}  // namespace host
