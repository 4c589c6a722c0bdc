/*
 * Runs the two commands that turn the picture PNG into a palette and a stream file, and back.
 * RunEndpicTool picks the command and turns exceptions into a message and an exit status. Encode
 * and Decode follow the same order: check the file names, read and check the input, convert it
 * with the codec, and only then write, so bad input is refused before any output is started.
 */
#include "tools/endpic/endpic_tool.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/files/input_file.h"
#include "lib/files/output_file.h"
#include "lib/png/png_image.h"
#include "tools/endpic/end_picture_codec.h"

namespace xp::endpic {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage = R"(usage: xp_endpic COMMAND FILES...

Converts the end screen's picture between its editable PNG and the palette and
pixel stream that endpic has built in.

  xp_endpic encode PICTURE.png PALETTE.bin STREAM.bin
      Checks the picture and writes its palette and its stream. The picture is
      an indexed PNG of 320 x 200 pixels with a palette of 256 entries, every
      component the 8-bit form (v << 2) | (v >> 4) of a 6-bit value v; entries
      0-15 are the standard VGA colours and entry 255 is white (63, 63, 63).
      PALETTE.bin: 768 bytes, red, green, blue of each entry, 6-bit.
      STREAM.bin: the pixels row after row; a byte 00h-C0h is one pixel of
      that colour, a byte C1h-FFh is a run of b - C0h pixels (1-63) of the
      colour in the byte after it. Colours C1h-FFh are always written as runs,
      other colours as runs wherever that is shorter; no run crosses a row,
      and the stream ends exactly at the 64,000th pixel. Prints the sizes.

  xp_endpic decode PALETTE.bin STREAM.bin PICTURE.png
      Checks a palette and a stream as encode writes them and draws them as an
      indexed PNG (components as (v << 2) | (v >> 4)).

  xp_endpic --help
      This text.

Outputs are written to temporary files beside them and renamed into place
only when all are written, so a failed run never leaves a half-written file.
A file may be named once in a command. Exit status: 0 done, 1 bad input (one line
on stderr naming the file and the fault), 2 bad usage.
)";

// Puts the file name in front, so the codec can return bare phrases such as those of CheckPalette.
// Inside this namespace the name hides xp::InputError, which is why ReadBytes spells that one out
// in full.
class InputError : public std::runtime_error {
public:
    InputError(const fs::path& file, const std::string& what) : std::runtime_error(file.string() + ": " + what) {}
};

// Rethrows a read failure as this tool's own type, so it is reported in the same "file: fault"
// form as bad contents.
std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    try {
        return ReadInputFile(file);
    } catch (const xp::InputError& e) {
        throw InputError(file, e.reason());
    }
}

// Entries of the PNG's PLTE chunk, read from the chunk list itself: a
// palette longer than 256 entries is something libpng only calls damaged.
std::optional<std::size_t> PaletteEntriesOf(const std::vector<std::uint8_t>& png) {
    constexpr std::size_t kSignature = 8;
    std::size_t at = kSignature;
    // Leaves room for the length and type fields, the only bytes of a chunk that are read here.
    while (at + 8 <= png.size()) {
        // PNG lengths are stored high byte first: 00h 00h 03h 84h is 900 bytes, which makes 300
        // entries of three bytes.
        const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
            (std::size_t{png[at + 2]} << 8) | png[at + 3];
        const std::string_view type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        if (type == "PLTE") return length / 3;
        // In a PNG the palette comes before the image data, so there is nothing to look for after
        // the first IDAT. The caller gets nullopt and leaves the file to the PNG decoder.
        if (type == "IDAT" || type == "IEND") break;
        // An IHDR of 13 data bytes at offset 8 moves `at` on by 25, to 33.
        at += 12 + length;  // length, type, data, CRC
    }
    return std::nullopt;
}

// Writes every file; only when all are written are they put in place.
void WriteFiles(std::span<const std::pair<fs::path, std::span<const std::uint8_t>>> files) {
    std::vector<std::unique_ptr<OutputFile>> outputs;
    for (const auto& [file, bytes] : files) {
        outputs.push_back(std::make_unique<OutputFile>(file));
        outputs.back()->write(bytes);
    }
    // A separate loop, because an exception from any write above then leaves before the first
    // commit.
    for (const auto& output : outputs) output->commit();
}

int Encode(const fs::path& pictureFile, const fs::path& paletteFile, const fs::path& streamFile, std::ostream& out) {
    const fs::path inputs[] = {pictureFile}, outputs[] = {paletteFile, streamFile};
    CheckNamedOnce(inputs, outputs);
    const std::vector<std::uint8_t> bytes = ReadBytes(pictureFile);
    // Has to come before DecodeIndexed, so that an oversized palette is reported with its number
    // of colours.
    if (const auto entries = PaletteEntriesOf(bytes); entries && *entries > 256) {
        throw InputError(pictureFile, "the palette has " + std::to_string(*entries) + " colours, more than 256");
    }
    const png::IndexedImage image = png::DecodeIndexed(bytes, pictureFile.string(), png::ImageSize{kWidth, kHeight});
    const PaletteCheck check = CheckPalette(image.palette);
    if (!check.fault.empty()) throw InputError(pictureFile, check.fault);
    // The fixed-size span needs exactly 64,000 pixels, which rests on the 320 x 200 size passed to
    // DecodeIndexed above.
    const std::vector<std::uint8_t> stream = EncodeEndPicture(std::span<const std::uint8_t, kPixels>(image.pixels));
    const std::pair<fs::path, std::span<const std::uint8_t>> files[] = {{paletteFile, check.palette},
                                                                        {streamFile, stream}};
    WriteFiles(files);
    // Printed only after WriteFiles has returned, so a failed run reports no sizes.
    out << paletteFile.string() << ": 768 bytes\n" << streamFile.string() << ": " << stream.size() << " bytes\n";
    return 0;
}

int Decode(const fs::path& paletteFile, const fs::path& streamFile, const fs::path& pictureFile) {
    const fs::path inputs[] = {paletteFile, streamFile}, outputs[] = {pictureFile};
    CheckNamedOnce(inputs, outputs);
    const std::vector<std::uint8_t> palette = ReadBytes(paletteFile);
    // The palette loop below reads up to byte 767 and depends on this check.
    if (palette.size() != 768) {
        throw InputError(paletteFile, "is " + std::to_string(palette.size()) + " bytes, a palette is 768");
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // A larger value would lose its high bits in ToEightBit: 64 would come out as 4, nearly
        // black instead of bright.
        if (palette[i] > 63) {
            throw InputError(
                paletteFile,
                "entry " + std::to_string(i / 3) + " has a component " + std::to_string(palette[i]) + ", above 63");
        }
    }
    const DecodedPicture decoded = DecodeEndPicture(ReadBytes(streamFile));
    // Tested before the pixels are used, since a faulty stream can leave fewer than 64,000 of
    // them.
    if (!decoded.fault.empty()) throw InputError(streamFile, decoded.fault);
    png::IndexedImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels = decoded.pixels;
    // Expands each component to the form CheckPalette accepts, 42 becoming 170, so encoding the
    // PNG again gives back the same 6-bit values.
    for (std::size_t i = 0; i < 256; ++i) {
        image.palette.push_back(
            {ToEightBit(palette[3 * i]), ToEightBit(palette[3 * i + 1]), ToEightBit(palette[3 * i + 2])});
    }
    png::WriteIndexed(pictureFile, image);
    return 0;
}

}  // namespace

int RunEndpicTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << kUsage;
        return 0;
    }
    const bool encode = !args.empty() && args[0] == "encode";
    const bool decode = !args.empty() && args[0] == "decode";
    // Both commands take three files, so with the command word the count is four; `args` doesn't
    // include the program's name.
    if ((!encode && !decode) || args.size() != 4) {
        err << "xp_endpic: usage: xp_endpic encode PICTURE.png PALETTE.bin STREAM.bin | "
               "decode PALETTE.bin STREAM.bin PICTURE.png (see --help)\n";
        return 2;
    }
    try {
        // Only Encode is given `out`, because Decode prints nothing when it succeeds.
        return encode ? Encode(args[1], args[2], args[3], out) : Decode(args[1], args[2], args[3]);
    } catch (const InputError& e) {
        err << "xp_endpic: " << e.what() << "\n";
    } catch (const png::PngError& e) {
        err << "xp_endpic: " << e.what() << "\n";
    } catch (const OutputError& e) {
        err << "xp_endpic: " << e.what() << "\n";
    } catch (const std::exception& e) {  // e.g. out of memory
        err << "xp_endpic: " << e.what() << "\n";
    }
    // Reached only from the handlers above, as a successful command has already returned its own
    // status.
    return 1;
}

}  // namespace xp::endpic
