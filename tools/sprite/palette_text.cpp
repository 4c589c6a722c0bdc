/*
 * Builds a 768-byte palette, three bytes for each of 256 entries, from text files or from a
 * binary. Both ways read through ReadSourceFile, which turns the library's InputError into this
 * namespace's own, so callers have one type to catch. MergePaletteFiles checks each line as it
 * comes and the two fixed entries once the last file is read.
 */
#include "tools/sprite/palette_text.h"

#include "lib/files/input_file.h"

#include <sstream>
#include <string>
#include <vector>

namespace xp::sprite {

std::vector<std::uint8_t> ReadSourceFile(const std::filesystem::path& file) {
    try {
        return ReadInputFile(file);
    } catch (const xp::InputError& e) {
        throw InputError(e.what());
    }
}

Palette MergePaletteFiles(std::span<const std::filesystem::path> files) {
    Palette palette{};
    // Also marks which entries are taken: an empty string means not given yet. It spans the files,
    // so a repeat in a later file is caught, even with equal values.
    std::array<std::string, 256> namedAt{};  // "file:line" of the entry's definition
    for (const auto& file : files) {
        const std::vector<std::uint8_t> bytes = ReadSourceFile(file);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        std::string line;
        for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
            const std::string where = file.string() + ":" + std::to_string(lineNumber);
            line = line.substr(0, line.find('#'));
            std::istringstream fields(line);
            std::vector<long> values;
            std::string field;
            while (fields >> field) {
                std::size_t used = 0;
                long value = -1;
                try {
                    value = std::stol(field, &used);
                } catch (const std::exception&) {
                    // stol throws on a word without a number or one too big for long. A word is at
                    // least one character long, so 0 fails the check below; for 12x, used is 2 of
                    // 3 and fails too.
                    used = 0;
                }
                if (used != field.size()) throw InputError(where + ": \"" + field + "\" is not a number");
                values.push_back(value);
            }
            if (values.empty()) continue;
            if (values.size() != 4) throw InputError(where + ": needs INDEX RED GREEN BLUE");
            const long index = values[0];
            if (index < 0 || index > 255)
                throw InputError(where + ": index " + std::to_string(index) + " is not 0-255");
            for (int c = 1; c <= 3; ++c) {
                if (values[c] < 0 || values[c] > 63) {
                    throw InputError(where + ": component " + std::to_string(values[c]) + " of entry " +
                                     std::to_string(index) + " is not 0-63");
                }
            }
            if (!namedAt[index].empty()) {
                throw InputError(where + ": entry " + std::to_string(index) + " already given at " + namedAt[index]);
            }
            namedAt[index] = where;
            // Entry 2, for example, fills bytes 6 to 8.
            for (int c = 0; c < 3; ++c) palette[index * 3 + c] = static_cast<std::uint8_t>(values[c + 1]);
        }
    }
    // An entry not given stays black, so a failure here means some line set it and namedAt[0] is
    // filled.
    if (palette[0] != 0 || palette[1] != 0 || palette[2] != 0) {
        throw InputError(namedAt[0] + ": entry 0 must be black (0 0 0)");
    }
    // Bytes 765 to 767 are entry 255. Left out, it would be black, hence the separate message.
    if (palette[765] != 63 || palette[766] != 63 || palette[767] != 63) {
        throw InputError(namedAt[255].empty()
                             ? std::string("palette: no file gives entry 255, which must be white (63 63 63)")
                             : namedAt[255] + ": entry 255 must be white (63 63 63)");
    }
    return palette;
}

Palette ReadPaletteBinary(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = ReadSourceFile(file);
    // Checked first, so that the loop can index all 768 bytes.
    if (bytes.size() != 768) {
        throw InputError(file.string() + ": a palette is 768 bytes, this file has " + std::to_string(bytes.size()));
    }
    Palette palette{};
    for (std::size_t i = 0; i < 768; ++i) {
        palette[i] = static_cast<std::uint8_t>(bytes[i]);
        if (palette[i] > 63) throw InputError(file.string() + ": byte " + std::to_string(i) + " is above 63");
    }
    return palette;
}

}  // namespace xp::sprite
