/*
 * Turns a list of timed register writes into a DRO image in memory, then hands it to the output
 * writer in one piece. A single pass over the writes drops addresses the chip lacks, gives a new
 * register the next free code and puts delay pairs before a write that falls in a later
 * millisecond. The header is assembled after that pass, because the pair count, the length and the
 * codemap are known only then.
 */
#include "host/capture/dro_writer.h"

#include "lib/bytes/little_endian.h"
#include "lib/files/output_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace host {
namespace {

constexpr std::uint8_t kShortDelayCode = 0xFF;
constexpr std::uint8_t kLongDelayCode = 0xFE;
constexpr std::size_t kMaxCodes = 127;  // codes 00h-7Eh; bit 7 would select a second chip
// Marks a register that has no code yet. Real codes end at 7Eh, so neither this value nor the two
// delay codes can be mistaken for one.
constexpr std::uint8_t kNoCode = 0xFF;

bool IsChipRegister(std::uint8_t reg) {
    switch (reg) {
        case 0x01:
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x08:
        case 0xBD:
            return true;
        default:
            break;
    }
    if (reg >= 0xA0 && reg <= 0xC8) return (reg & 0x0F) <= 8;  // A0h-A8h, B0h-B8h, C0h-C8h
    if ((reg >= 0x20 && reg <= 0x95) || (reg >= 0xE0 && reg <= 0xF5)) {
        // The low five bits give the operator slot: columns 0-5 in the rows at 00h, 08h and 10h.
        // 35h is slot 15h, column 5, and passes; 26h is column 6 and fails.
        const unsigned slot = reg & 0x1F;
        return slot <= 0x15 && (slot & 0x07) <= 5;
    }
    return false;
}

std::int64_t RoundedMilliseconds(pc::Nanoseconds time) { return (time + 500'000) / 1'000'000; }

// Delay pairs for `ms` milliseconds: long delays of up to 256 x 256 ms, then
// one short delay of up to 256 ms.
void PutDelay(std::vector<std::uint8_t>& data, std::int64_t ms) {
    // A gap of 70,000 ms becomes 256 blocks (65,536 ms), then 17 blocks (4,352 ms), then a short
    // delay of 112 ms. Exactly 256 ms skips this loop, since one short delay holds it.
    while (ms > 256) {
        const std::int64_t blocks = std::min<std::int64_t>(ms / 256, 256);
        data.push_back(kLongDelayCode);
        data.push_back(static_cast<std::uint8_t>(blocks - 1));
        ms -= blocks * 256;
    }
    if (ms > 0) {
        data.push_back(kShortDelayCode);
        data.push_back(static_cast<std::uint8_t>(ms - 1));
    }
}

bool WriteWhole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    try {
        xp::WriteOutputFile(path, bytes);
    } catch (const xp::OutputError& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace

bool WriteDro(const std::filesystem::path& path, std::span<const pc::OplWrite> writes, std::string& error) {
    std::array<std::uint8_t, 256> codeOf{};
    codeOf.fill(kNoCode);
    std::vector<std::uint8_t> codemap;
    std::vector<std::uint8_t> data;
    data.reserve(writes.size() * 2 + 64);

    std::int64_t elapsedMs = 0;
    for (const pc::OplWrite& w : writes) {
        if (!IsChipRegister(w.reg)) continue;
        if (codeOf[w.reg] == kNoCode) {
            if (codemap.size() == kMaxCodes) {
                error = path.string() + ": more registers than a codemap holds";
                return false;
            }
            codeOf[w.reg] = static_cast<std::uint8_t>(codemap.size());
            codemap.push_back(w.reg);
        }
        const std::int64_t atMs = RoundedMilliseconds(w.time);
        // A write that rounds to the same or an earlier millisecond gets no delay, so the file's
        // clock cannot run backwards.
        if (atMs > elapsedMs) {
            PutDelay(data, atMs - elapsedMs);
            elapsedMs = atMs;
        }
        data.push_back(codeOf[w.reg]);
        data.push_back(w.value);
    }

    std::vector<std::uint8_t> file;
    file.reserve(26 + codemap.size() + data.size());
    for (char c : std::string_view("DBRAWOPL")) file.push_back(static_cast<std::uint8_t>(c));
    xp::AppendLe16(file, 2);
    xp::AppendLe16(file, 0);
    xp::AppendLe32(file, static_cast<std::uint32_t>(data.size() / 2));
    xp::AppendLe32(file, static_cast<std::uint32_t>(elapsedMs));
    file.push_back(0);  // OPL2
    file.push_back(0);  // interleaved
    file.push_back(0);  // uncompressed
    file.push_back(kShortDelayCode);
    file.push_back(kLongDelayCode);
    file.push_back(static_cast<std::uint8_t>(codemap.size()));
    file.insert(file.end(), codemap.begin(), codemap.end());
    file.insert(file.end(), data.begin(), data.end());
    return WriteWhole(path, file, error);
}

}  // namespace host
