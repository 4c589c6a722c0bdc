/*
 * Turns key presses and releases into scan codes and hands them to the program one byte at a time.
 * Codes pass from send() into a ring buffer, from which loadNext() moves one into the output
 * buffer and raises IRQ 1. Reading port 60h frees that buffer and sets the earliest time for the
 * next load, so the program's own reads pace the queue. Two scheduled events drive the rest: one
 * loads the waiting code, the other repeats the held key. Key names are looked up in constant
 * tables that need no keyboard object.
 */
#include "pc/keyboard.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "pc/machine.h"
#include "pc/pic.h"

namespace pc {
namespace {

constexpr std::uint8_t kExtendedPrefix = 0xE0;
constexpr std::uint8_t kBreakBit = 0x80;
constexpr std::uint8_t kStatusOutputFull = 0x01;
constexpr std::uint8_t kStatusIdle = 0x14;                         // system flag (self test passed), not inhibited
constexpr Nanoseconds kTypematicPeriodNumerator = 10'000'000'000;  // 10.9 per second: 10^10 / 109 ns
constexpr Nanoseconds kTypematicPeriodDenominator = 109;

// Keys of the main block by the characters on them, row by row; the code of
// each row's first key, the rest follow in order.
struct KeyRow {
    std::string_view keys;
    std::uint8_t firstMake;
};
constexpr std::array<KeyRow, 4> kCharacterRows{{
    {"1234567890-=", 0x02},
    {"qwertyuiop[]", 0x10},
    {"asdfghjkl;'`", 0x1E},
    {"zxcvbnm,./", 0x2C},
}};

struct NamedKey {
    std::string_view name;
    KeyCode code;
};
// The count must match the list: spare entries would have an empty name and so give "" a key code.
// enter and kpenter share 1Ch and differ only in the prefix flag.
constexpr std::array<NamedKey, 41> kNamedKeys{{
    {"esc", {0x01, false}},        {"escape", {0x01, false}}, {"backspace", {0x0E, false}}, {"tab", {0x0F, false}},
    {"enter", {0x1C, false}},      {"ctrl", {0x1D, false}},   {"lshift", {0x2A, false}},    {"shift", {0x2A, false}},
    {"backslash", {0x2B, false}},  {"rshift", {0x36, false}}, {"alt", {0x38, false}},       {"space", {0x39, false}},
    {"capslock", {0x3A, false}},   {"f1", {0x3B, false}},     {"f2", {0x3C, false}},        {"f3", {0x3D, false}},
    {"f4", {0x3E, false}},         {"f5", {0x3F, false}},     {"f6", {0x40, false}},        {"f7", {0x41, false}},
    {"f8", {0x42, false}},         {"f9", {0x43, false}},     {"f10", {0x44, false}},       {"numlock", {0x45, false}},
    {"scrolllock", {0x46, false}}, {"f11", {0x57, false}},    {"f12", {0x58, false}},       {"kpenter", {0x1C, true}},
    {"rctrl", {0x1D, true}},       {"kpslash", {0x35, true}}, {"ralt", {0x38, true}},       {"home", {0x47, true}},
    {"up", {0x48, true}},          {"pageup", {0x49, true}},  {"left", {0x4B, true}},       {"right", {0x4D, true}},
    {"end", {0x4F, true}},         {"down", {0x50, true}},    {"pagedown", {0x51, true}},   {"insert", {0x52, true}},
    {"delete", {0x53, true}},
}};

}  // namespace

Keyboard::Keyboard(Machine& machine) : machine_(machine), ports_(machine.ports().claim({0x60, 0x64}, *this)) {
    machine.scheduler().add(loadEvent_);
    machine.scheduler().add(repeatEvent_);
}

void Keyboard::powerOn() {
    queueHead_ = 0;
    queueCount_ = 0;
    output_ = 0;
    outputFull_ = false;
    nextLoadAllowed_ = machine_.now();
    loadEvent_.due = kNever;
    held_.reset();
    repeatActive_ = false;
    repeatEvent_.due = kNever;
}

std::optional<KeyCode> Keyboard::KeyCodeForName(std::string_view name) {
    if (name.size() == 1) {
        for (const KeyRow& row : kCharacterRows) {
            // For example, d is at index 2 of its row, which gives 1Eh + 2 = 20h. The match is
            // case sensitive, and a character in no row goes on to the named keys.
            const std::size_t at = row.keys.find(name[0]);
            if (at != std::string_view::npos) return KeyCode{static_cast<std::uint8_t>(row.firstMake + at), false};
        }
    }
    for (const NamedKey& key : kNamedKeys) {
        if (key.name == name) return key.code;
    }
    return std::nullopt;
}

std::vector<std::string_view> Keyboard::KeyNames() {
    std::vector<std::string_view> names;
    for (const KeyRow& row : kCharacterRows) {
        for (std::size_t i = 0; i < row.keys.size(); ++i) names.push_back(row.keys.substr(i, 1));
    }
    for (const NamedKey& key : kNamedKeys) names.push_back(key.name);
    return names;
}

std::optional<std::uint8_t> Keyboard::MakeCodeForName(std::string_view name) {
    const auto code = KeyCodeForName(name);
    if (!code) return std::nullopt;
    return code->make;
}

// The prefix flag becomes bit 7, so enter (1Ch) and kpenter (9Ch) are held independently; the
// result stays within the 256 bits of held_.
std::size_t Keyboard::HeldIndex(std::uint8_t makeCode, bool extended) {
    return (extended ? 0x80u : 0u) | (makeCode & 0x7Fu);
}

void Keyboard::pressKey(std::uint8_t makeCode, bool extended) {
    if (makeCode == 0 || makeCode >= kBreakBit) throw std::invalid_argument("keyboard: not a make code");
    const std::size_t index = HeldIndex(makeCode, extended);
    if (held_.test(index)) return;
    held_.set(index);
    send(makeCode, extended);
    // Only the key pressed last repeats.
    repeating_ = KeyCode{makeCode, extended};
    repeatActive_ = true;
    repeatStart_ = machine_.now() + kTypematicDelayNs;
    repeatsSent_ = 0;
    repeatEvent_.due = repeatStart_;
}

void Keyboard::releaseKey(std::uint8_t makeCode, bool extended) {
    if (makeCode == 0 || makeCode >= kBreakBit) throw std::invalid_argument("keyboard: not a make code");
    const std::size_t index = HeldIndex(makeCode, extended);
    if (!held_.test(index)) return;
    held_.reset(index);
    send(static_cast<std::uint8_t>(makeCode | kBreakBit), extended);
    // Releasing another key leaves the repeat running. When the repeating key goes, no older held
    // key takes over.
    if (repeatActive_ && repeating_.make == makeCode && repeating_.extended == extended) {
        repeatActive_ = false;
        repeatEvent_.due = kNever;
    }
}

void Keyboard::repeat() {
    if (!repeatActive_) return;
    send(repeating_.make, repeating_.extended);
    ++repeatsSent_;
    // Machine::advanceTo() cleared due before firing, so it must be set again here. Counting from
    // the first repeat rounds only once: 16 periods make 1,467,889,908 ns, where adding 91,743,119
    // ns each time would fall 4 ns short.
    repeatEvent_.due = repeatStart_ + repeatsSent_ * kTypematicPeriodNumerator / kTypematicPeriodDenominator;
}

void Keyboard::send(std::uint8_t code, bool extended) {
    if (extended) enqueue(kExtendedPrefix);
    enqueue(code);
    scheduleLoad();
}

void Keyboard::enqueue(std::uint8_t code) {
    if (queueCount_ == kQueueCapacity) return;  // the keyboard's buffer overflows: the code is lost
    queue_[(queueHead_ + queueCount_) % kQueueCapacity] = code;
    ++queueCount_;
}

// A load needs a free output buffer, a code in the queue and no load already scheduled. Once the
// transfer time is over it happens at once, inside the caller.
void Keyboard::scheduleLoad() {
    if (outputFull_ || queueCount_ == 0 || loadEvent_.due != kNever) return;
    if (nextLoadAllowed_ <= machine_.now()) {
        loadNext();
    } else {
        loadEvent_.due = nextLoadAllowed_;
    }
}

void Keyboard::loadNext() {
    if (outputFull_ || queueCount_ == 0) return;
    output_ = queue_[queueHead_];
    queueHead_ = (queueHead_ + 1) % kQueueCapacity;
    --queueCount_;
    outputFull_ = true;
    machine_.pic().raise(1);
}

std::uint8_t Keyboard::readPort(std::uint16_t port) {
    if (port == 0x64) return static_cast<std::uint8_t>(kStatusIdle | (outputFull_ ? kStatusOutputFull : 0));
    if (outputFull_) {
        outputFull_ = false;
        // Only the first read of a code starts the transfer time; later reads find the buffer free
        // and return the same byte. The new time lies ahead of now, so scheduleLoad() only sets
        // the event and output_ still holds the byte being read.
        nextLoadAllowed_ = machine_.now() + kByteTransferNs;
        scheduleLoad();
    }
    return output_;
}

void Keyboard::writePort(std::uint16_t, std::uint8_t) {}

// Machine ends its skipping of polls before the next scheduled event anyway, so a pending load is
// not passed over.
Nanoseconds Keyboard::stableUntil(std::uint16_t, std::uint8_t, Nanoseconds) {
    // Both ports change only when a scheduled load fires or the host presses a key.
    return kNever;
}

}  // namespace pc
