/*
 * Formats an 80 x 25 text screen as UTF-8 text, with a header, then the characters and the
 * attributes as two grids, and writes it to a file.
 */
#include "host/capture/text_dump.h"

#include "host/capture/cp437.h"
#include "lib/files/output_file.h"

namespace host {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// Appends the low byte as two digits: 0x1F gives 1F and 7 gives 07; higher bits are dropped.
void AppendHex(std::string& out, unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[(value >> 4) & 0xF];
    out += kDigits[value & 0xF];
}

}  // namespace

std::string FormatTextDump(const pc::TextScreen& screen, std::uint8_t videoMode) {
    std::string out = "xp-text-dump 1\nmode ";
    AppendHex(out, videoMode);
    // The cursor is counted from 1 here, so the top left cell is row 1 column 1.
    out += "\ncursor row " + std::to_string(screen.cursorRow + 1) + " column " +
        std::to_string(screen.cursorColumn + 1) + (screen.cursorVisible ? " visible" : " hidden") + "\ncharacters\n";
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            AppendUtf8(out, Cp437ToUnicode(screen.cells[row * kColumns + column].character));
        }
        out += '\n';
    }
    out += "attributes\n";
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (column > 0) out += ' ';
            AppendHex(out, screen.cells[row * kColumns + column].attribute);
        }
        out += '\n';
    }
    return out;
}

bool WriteTextDump(const std::filesystem::path& file, const pc::TextScreen& screen, std::uint8_t videoMode,
                   std::string& error) {
    // Only output errors become false; another kind of exception passes through to the caller.
    try {
        xp::WriteOutputFile(file, FormatTextDump(screen, videoMode));
    } catch (const xp::OutputError& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace host
