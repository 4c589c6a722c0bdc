/*
 * Checks an end picture's palette and converts its pixels to and from the run-length stream.
 * EncodeEndPicture finds the stretches of one colour in each row and AppendRuns turns them into
 * bytes; DecodeEndPicture reverses this by counting pixels alone. Bad palettes and streams are
 * reported through `fault`, which holds the first fault found. Callers must test it before using
 * the palette or pixels, since these may be only partly filled.
 */
#include "tools/endpic/end_picture_codec.h"

namespace xp::endpic {
namespace {

constexpr std::size_t kEntries = 256;
constexpr std::size_t kWhite = 255;

std::string Triple(int r, int g, int b) {
    return "(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
}

// `count` pixels of one colour: runs of up to 63, a short rest of a literal
// colour as single bytes.
void AppendRuns(std::vector<std::uint8_t>& stream, std::uint8_t colour, int count) {
    while (count > 0) {
        const int n = count < kLongestRun ? count : kLongestRun;
        // Two literal pixels cost two bytes either way, so only three or more gain from a run: 65
        // pixels of colour 9 become FFh 09h 09h 09h. Colours above C0h must take the other branch
        // even when alone, or the decoder would read them as run lengths.
        if (colour <= kLastLiteral && n <= 2) {
            stream.insert(stream.end(), static_cast<std::size_t>(n), colour);
        } else {
            stream.push_back(static_cast<std::uint8_t>(kLastLiteral + n));
            stream.push_back(colour);
        }
        count -= n;
    }
}

}  // namespace

const std::array<std::array<std::uint8_t, 3>, 16> kStandardColours{{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

PaletteCheck CheckPalette(std::span<const png::Rgb> entries) {
    PaletteCheck check;
    if (entries.size() != kEntries) {
        check.fault = "the palette has " + std::to_string(entries.size()) +
            (entries.size() > kEntries ? " colours, more than 256" : " entries, needs all 256");
        return check;
    }
    for (std::size_t i = 0; i < kEntries; ++i) {
        const std::uint8_t eight[3] = {entries[i].r, entries[i].g, entries[i].b};
        for (int c = 0; c < 3; ++c) {
            // Dropping the low two bits is accepted only if expanding the result restores the
            // input: 170 gives 42 and 170 again, while 201 gives 50, which expands to 203 and is
            // refused.
            const auto six = static_cast<std::uint8_t>(eight[c] >> 2);
            if (ToEightBit(six) != eight[c]) {
                static constexpr const char* kNames[3] = {"red", "green", "blue"};
                check.fault = "palette entry " + std::to_string(i) + ": " + kNames[c] + " " + std::to_string(eight[c]) +
                    " is not a 6-bit value v stored as (v << 2) | (v >> 4)";
                return check;
            }
            check.palette[3 * i + c] = six;
        }
    }
    // A second pass, so a component fault anywhere in the palette is reported before a wrong fixed
    // colour.
    for (std::size_t i = 0; i < kEntries; ++i) {
        const bool standard = i < kStandardColours.size();
        // Entries 16-254 are free to hold any colour.
        if (!standard && i != kWhite) continue;
        const std::array<std::uint8_t, 3> want =
            standard ? kStandardColours[i] : std::array<std::uint8_t, 3>{63, 63, 63};
        const std::uint8_t* got = &check.palette[3 * i];
        if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
            check.fault = "palette entry " + std::to_string(i) + " is " + Triple(got[0], got[1], got[2]) +
                (standard ? ", not the standard VGA colour " : ", not white ") + Triple(want[0], want[1], want[2]) +
                " (6-bit)";
            return check;
        }
    }
    return check;
}

std::vector<std::uint8_t> EncodeEndPicture(std::span<const std::uint8_t, kPixels> pixels) {
    std::vector<std::uint8_t> stream;
    // A starting capacity, not a limit: a lone pixel above C0h takes two bytes, so a stream can
    // reach 128,000.
    stream.reserve(kPixels);
    for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * kWidth;
        int x = 0;
        // The stretch is measured within the row only. A row of one colour gives n = 320, which
        // AppendRuns splits into five runs of 63 and one of 5, and the next row starts afresh.
        while (x < kWidth) {
            int n = 1;
            while (x + n < kWidth && row[x + n] == row[x]) ++n;
            AppendRuns(stream, row[x], n);
            x += n;
        }
    }
    return stream;
}

DecodedPicture DecodeEndPicture(std::span<const std::uint8_t> stream) {
    DecodedPicture out;
    out.pixels.reserve(kPixels);
    std::size_t at = 0;
    while (out.pixels.size() < kPixels) {
        if (at >= stream.size()) {
            out.fault = "the stream ends after " + std::to_string(out.pixels.size()) + " of 64000 pixels";
            return out;
        }
        const std::uint8_t b = stream[at];
        if (b <= kLastLiteral) {
            out.pixels.push_back(b);
            ++at;
            continue;
        }
        // Has to come before stream[at + 1] is read below.
        if (at + 1 >= stream.size()) {
            out.fault = "the stream ends inside the run at byte " + std::to_string(at);
            return out;
        }
        // At least 1 here, because b is above C0h, so every step adds pixels and the loop ends:
        // C5h gives 5.
        const std::size_t count = b - kLastLiteral;
        // Tested before inserting, so `pixels` never grows past kPixels.
        if (out.pixels.size() + count > kPixels) {
            out.fault = "the run at byte " + std::to_string(at) + " passes the 64000th pixel";
            return out;
        }
        out.pixels.insert(out.pixels.end(), count, stream[at + 1]);
        at += 2;
    }
    // The pixels are complete at this point, but the fault still marks the stream as bad.
    if (at != stream.size()) {
        out.fault = std::to_string(stream.size() - at) + " bytes follow the 64000th pixel";
    }
    return out;
}

}  // namespace xp::endpic
