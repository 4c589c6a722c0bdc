/*
 * Accepts a list only if it matches the layout of the built-in bank, then produces the padded
 * image. BuildBuiltinBankImage runs CheckBuiltinBank on the list first, builds the image, and
 * scans the result to confirm that all entries are reached. The checks go from counts to name
 * order to single instruments, and the later ones depend on the earlier. A broken rule throws
 * CompileError, so a caller gets either a complete image or none.
 */
#include "tools/sound/builtin_bank.h"

#include "tools/sound/source_text.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace sound_tools {

// Each row gives a name, its required index and the whole encoded record. CheckBuiltinBank
// compares all 30 bytes, so an edit to one of these instruments in the list needs the same edit
// here.
const std::array<FixedInstrument, 7> kSongInstruments{{
    {"BELLS", 16, {0x00, 0x00, 0x01, 0x07, 0x04, 0x0F, 0x06, 0x00, 0x02, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x01,
                   0x00, 0x02, 0x04, 0x0F, 0x07, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00}},
    {"ACCORDN", 2, {0x00, 0x00, 0x01, 0x04, 0x07, 0x0F, 0x00, 0x01, 0x02, 0x0B, 0x0F, 0x00, 0x00, 0x00, 0x01,
                    0x00, 0x01, 0x04, 0x05, 0x00, 0x01, 0x02, 0x0B, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00}},
    {"MARIMBA1", 75, {0x00, 0x00, 0x01, 0x05, 0x05, 0x0D, 0x02, 0x00, 0x0A, 0x05, 0x0E, 0x00, 0x00, 0x00, 0x01,
                      0x00, 0x01, 0x2F, 0x0F, 0x01, 0x00, 0x09, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
    {"HARP2", 56, {0x00, 0x00, 0x02, 0x02, 0x00, 0x0F, 0x05, 0x00, 0x05, 0x05, 0x19, 0x00, 0x00, 0x00, 0x01,
                   0x02, 0x01, 0x3B, 0x0F, 0x05, 0x00, 0x06, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
    {"BASSHARP", 11, {0x00, 0x00, 0x01, 0x00, 0x07, 0x0F, 0x00, 0x00, 0x09, 0x01, 0x2D, 0x01, 0x01, 0x00, 0x01,
                      0x00, 0x01, 0x6E, 0x0F, 0x07, 0x00, 0x02, 0x03, 0x00, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00}},
    {"FLUTE", 45, {0x00, 0x00, 0x02, 0x01, 0x03, 0x07, 0x01, 0x01, 0x04, 0x07, 0x03, 0x00, 0x00, 0x00, 0x00,
                   0x02, 0x02, 0x00, 0x06, 0x01, 0x01, 0x05, 0x07, 0x0D, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"PIANO1", 95, {0x00, 0x00, 0x00, 0x0A, 0x00, 0x02, 0x09, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x01,
                    0x00, 0x09, 0xDE, 0x01, 0x0A, 0x00, 0x03, 0x07, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
}};

namespace {

// Gives the bytes 0F and 01 as "0F 01", for error messages. The buffer fits two digits, a space
// and the NUL; the last space is dropped, which needs a record that is not empty.
std::string Hex(const InstrumentRecord& record) {
    std::string text;
    char byte[4];
    for (const std::uint8_t b : record) {
        std::snprintf(byte, sizeof byte, "%02X ", b);
        text += byte;
    }
    text.pop_back();
    return text;
}

// Exact, case-sensitive match. The pointer leads into the caller's list and is valid only as long
// as that list is; nullptr means the name is absent.
const Instrument* Find(const InstrumentList& list, std::string_view name) {
    for (const Instrument& instrument : list.instruments)
        if (instrument.name == name) return &instrument;
    return nullptr;
}

}  // namespace

void CheckBuiltinBank(const InstrumentList& list) {
    if (list.entries != kBuiltinBankEntries)
        throw CompileError(1,
                           "the built-in bank has " + std::to_string(kBuiltinBankEntries) + " entries, not " +
                               std::to_string(list.entries));
    // Must come before the checks on front() and back(), which need a list that is not empty.
    if (static_cast<int>(list.instruments.size()) != kBuiltinBankInUse)
        throw CompileError(0,
                           "the built-in bank has " + std::to_string(kBuiltinBankInUse) +
                               " instruments in use, the list " + std::to_string(list.instruments.size()));

    std::vector<const Instrument*> byName;
    for (const Instrument& instrument : list.instruments) byName.push_back(&instrument);
    // Same order as in BuildBankImage, so front() and back() are the first and last used name
    // records of the image.
    std::sort(byName.begin(), byName.end(), [](const Instrument* a, const Instrument* b) { return a->name < b->name; });
    if (byName.front()->name != "ABASS1")
        throw CompileError(
            byName.front()->line,
            "the built-in bank's first name must be ABASS1, " + byName.front()->name + " sorts before it");
    if (byName.back()->name != "XYLO3")
        throw CompileError(byName.back()->line,
                           "the built-in bank's last name must be XYLO3, " + byName.back()->name + " sorts after it");
    // ScanNameList exempts only the first record from its zero test. Index 0 on the third name
    // would end the scan after two records.
    if (byName.front()->index != 0)
        throw CompileError(byName.front()->line,
                           "ABASS1 must have index 0: the intro's name scan ends at the first "
                           "index byte 0 after the first record");
    // The name list ends at 28 + 12 x 192 = 2332, where this flag is stored. A 1 there would let
    // the scan run on into the data.
    if (byName.front()->percussive != 0)
        throw CompileError(byName.front()->line,
                           "the first data record must be melodic (percussive flag 0): its first "
                           "byte ends the intro's name scan");

    // Stays true only if every index equals its sorted position; a single instrument out of step
    // is enough to pass.
    bool inNameOrder = true;
    for (std::size_t i = 0; i < byName.size(); ++i)
        inNameOrder = inNameOrder && byName[i]->index == static_cast<int>(i);
    if (inNameOrder) throw CompileError(0, "the built-in bank's data records must not stand in name order");

    for (const FixedInstrument& fixed : kSongInstruments) {
        const Instrument* instrument = Find(list, fixed.name);
        if (instrument == nullptr)
            throw CompileError(0,
                               "the built-in bank needs instrument " + std::string(fixed.name) + " (the song uses it)");
        if (instrument->index != fixed.index)
            throw CompileError(instrument->line,
                               std::string(fixed.name) + " must have index " + std::to_string(fixed.index) + ", not " +
                                   std::to_string(instrument->index));
        // Comparing encoded bytes covers the flag, the voice and every operator field at once,
        // including the carrier's fb.
        const InstrumentRecord record = EncodeInstrumentRecord(*instrument);
        if (record != fixed.record)
            throw CompileError(instrument->line,
                               std::string(fixed.name) + " must be " + Hex(fixed.record) + ", is " + Hex(record));
    }
}

std::vector<std::uint8_t> BuildBuiltinBankImage(const InstrumentList& list) {
    CheckBuiltinBank(list);
    std::vector<std::uint8_t> image = BuildBankImage(list);
    // Scans the bytes just built, so the result also depends on what BuildBankImage wrote and not
    // only on the rules for the list.
    const std::size_t scanned = ScanNameList(image);
    if (scanned != static_cast<std::size_t>(kBuiltinBankEntries))
        throw CompileError(0,
                           "the intro's name scan takes " + std::to_string(scanned) + " records, not " +
                               std::to_string(kBuiltinBankEntries));
    // 192 entries take 28 + 42 x 192 = 8092 bytes, which leaves 4 bytes of padding. The test keeps
    // resize() from cutting off data if the constants change.
    if (image.size() > kBuiltinBankImageSize)
        throw CompileError(0,
                           "bank image of " + std::to_string(image.size()) + " bytes exceeds the " +
                               std::to_string(kBuiltinBankImageSize) + "-byte area");
    image.resize(kBuiltinBankImageSize, 0);
    return image;
}

}  // namespace sound_tools
