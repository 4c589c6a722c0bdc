#include "tools/sprite/sprite_tool.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/files/input_file.h"
#include "lib/files/output_file.h"
#include "lib/png/png_image.h"
#include "tools/sprite/palette_text.h"
#include "tools/sprite/scroll_text.h"
#include "tools/sprite/sprite_codec.h"

namespace xp::sprite {
namespace {

namespace fs = std::filesystem;

// Limits quoted here are plain text. The scroll text's lengths and spaces repeat kScrollSections,
// and 254 repeats the default in Decode, so a change there has to be made here as well.
constexpr std::string_view kUsage = R"(usage: xp_sprite COMMAND [OPTIONS]

Builds the intro's sprite blocks, palette and scroll text from their sources.

  xp_sprite encode --palette PALETTE.bin --output BLOCK.bin [--mode glyph|picture]
                   [--transparent INDEX] [--blank-top-rows N] PICTURE.png [CUT...]...
      Encodes sprites from indexed PNGs and concatenates them into one block, in
      the order given. Each picture may be followed by its own options:
        --size W,H          the picture must be exactly this size
        --opaque            the picture must have no transparent pixel
        --crop X,Y,W,H      one sprite cut out of the picture (repeatable)
        --widths W1,W2,...  cut the picture into sprites side by side from the
                            left (a glyph sheet); the widths add up to its width
      Without --crop or --widths the whole picture is one sprite. A sprite is
      1-255 pixels in each direction.
      --mode picture (default): skip, literal and repeat runs, repeats where they
      make the sprite shorter. --mode glyph: skip and literal runs only, as the
      clipped blit needs. Pixels of the --transparent index become skip runs;
      without it every pixel is drawn. --blank-top-rows N (glyph mode): the top
      N rows of every glyph must be wholly transparent. Every colour a picture
      uses must have the colour of PALETTE.bin (compared at 6 bits).

  xp_sprite decode --palette PALETTE.bin --output PICTURE.png [--transparent INDEX]
                   [--sprite N] BLOCK.bin
      Checks a block and draws its sprites side by side (or sprite N alone,
      counting from 1) into an indexed PNG; skipped pixels get the transparent
      index (default 254). Prints one line per sprite: size, offset, bytes, runs.

  xp_sprite palette --output PALETTE.bin FILE.txt...
      Merges palette text files (lines "INDEX RED GREEN BLUE", 6-bit values,
      '#' comments; unnamed entries are black) into the 768-byte palette.
      Entry 0 must be black and entry 255 white; no entry may be given twice.

  xp_sprite text --output TEXT.bin SCROLL_TEXT.txt
      Checks the scroll text (two lines: 307 characters with 8 leading and 7
      trailing spaces, 490 with 7 and 1; only a-z, hyphen and space) and writes
      its 797 characters and a zero byte.

Outputs are written to a temporary file and renamed, never left half-written;
an output may not be named like an input.
Exit status: 0 done, 1 bad input, 2 bad usage.
)";

// Not derived from std::exception, so the general handler in RunSpriteTool does not catch it; it
// has a handler of its own that returns 2.
struct UsageError {
    std::string message;
};

// A rectangle in the picture's pixels. The numbers of --crop are stored here as typed and are
// checked only in CutsOf, when the picture's size is known.
struct Cut {
    int x = 0, y = 0, width = 0, height = 0;
};

// One picture with the options that follow it. At most one of crops and widths is filled once
// Encode has checked the arguments; with both empty, the whole picture is one sprite.
struct Input {
    fs::path file;
    std::optional<std::pair<int, int>> size;
    bool opaque = false;
    std::vector<Cut> crops;
    std::vector<int> widths;
};

std::vector<int> ParseNumbers(const std::string& option, const std::string& text, std::size_t count) {
    std::vector<int> numbers;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string field = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::size_t used = 0;
        int value = 0;
        try {
            value = std::stoi(field, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (field.empty() || used != field.size())
            throw UsageError{option + ": \"" + text + "\" is not a list of numbers"};
        numbers.push_back(value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (count != 0 && numbers.size() != count) {
        throw UsageError{option + ": needs " + std::to_string(count) + " numbers separated by commas, got \"" + text +
                         "\""};
    }
    return numbers;
}

// Both bounds are allowed values. Callers that ask for 0 to 255 can then cast the result to a byte
// without loss.
int ParseIndex(const std::string& option, const std::string& text, int low, int high) {
    const int value = ParseNumbers(option, text, 1)[0];
    if (value < low || value > high) {
        throw UsageError{option + ": " + text + " is not " + std::to_string(low) + "-" + std::to_string(high)};
    }
    return value;
}

// Options and their values, walked in order.
class Arguments {
public:
    explicit Arguments(std::span<const std::string> args) : args_(args) {}
    bool done() const { return next_ >= args_.size(); }
    // Must not be called once done() is true, as there is no check here. The reference points into
    // the caller's argument list, so an option's name stays valid while its value is taken.
    const std::string& take() { return args_[next_++]; }
    // Takes the next argument as it is, even one that begins with a dash. So "--transparent -1"
    // reaches the range check and is reported as out of range, not as an unknown option.
    const std::string& value(const std::string& option) {
        if (done()) throw UsageError{option + " needs a value"};
        return take();
    }

private:
    std::span<const std::string> args_;
    std::size_t next_ = 0;
};

// Turns the file library's error into InputError, so that a failed write is reported like any
// other fault and ends with status 1.
void WriteOutput(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    try {
        WriteOutputFile(file, bytes);
    } catch (const OutputError& e) {
        throw InputError(e.what());
    }
}

// An output named like an input would replace it.
void CheckNamedOnce(std::vector<fs::path> inputs, const fs::path& output) {
    try {
        // The qualified name is needed to reach the library's function, which this one hides. The
        // span presents the single output as a list of one.
        xp::CheckNamedOnce(inputs, std::span(&output, 1));
    } catch (const OutputError& e) {
        throw InputError(e.what());
    }
}

std::string Pixel(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// Checks the whole picture, including pixels that no crop takes. Colours are compared only for
// indexes the pixels use, so unused entries of the PNG's palette may differ freely.
void CheckColours(const Input& input, const png::IndexedImage& image, const Palette& palette,
                  const fs::path& paletteFile, std::optional<std::uint8_t> transparent) {
    std::array<bool, 256> checked{};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t p = image.at(x, y);
            // Transparent pixels skip the colour comparison, so the PNG may show that index in
            // whatever colour suits the drawing.
            if (transparent && p == *transparent) {
                if (input.opaque) {
                    throw InputError(input.file.string() + ": pixel " + Pixel(x, y) + " is transparent (" +
                                     std::to_string(p) + "), but this picture must have none");
                }
                continue;
            }
            // One comparison per index is enough, and the pixel named in the message is then the
            // first in reading order that uses the colour.
            if (checked[p]) continue;
            checked[p] = true;
            const png::Rgb& c = image.palette[p];
            const std::uint8_t* want = &palette[p * 3u];
            // Dropping the two low bits brings the PNG's 8-bit component down to 6 bits, so 252 to
            // 255 all match a palette value of 63.
            if ((c.r >> 2) != want[0] || (c.g >> 2) != want[1] || (c.b >> 2) != want[2]) {
                // The wanted colour is shown in 8 bits to compare with the PNG's own: a palette
                // value of 32 appears as (32 << 2) | (32 >> 4) = 130.
                throw InputError(input.file.string() + ": palette mismatch: colour " + std::to_string(p) + " is (" +
                                 std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) +
                                 ") but (" + std::to_string(ToEightBit(want[0])) + "," +
                                 std::to_string(ToEightBit(want[1])) + "," + std::to_string(ToEightBit(want[2])) +
                                 ") in " + paletteFile.string() + " (first used at " + Pixel(x, y) + ")");
            }
        }
    }
}

std::vector<Cut> CutsOf(const Input& input, const png::IndexedImage& image) {
    const std::string name = input.file.string();
    std::vector<Cut> cuts = input.crops;
    if (!input.widths.empty()) {
        std::int64_t x = 0;  // wide enough for any sum of the given ints
        for (const int w : input.widths) {
            if (w < 1 || x + w > image.width) {
                throw InputError(name + ": the widths add up to more than the picture's " +
                                 std::to_string(image.width) + " pixels, or one is below 1");
            }
            cuts.push_back({static_cast<int>(x), 0, w, image.height});
            x += w;
        }
        if (x != image.width) {
            throw InputError(name + ": the widths add up to " + std::to_string(x) + ", the picture is " +
                             std::to_string(image.width) + " wide");
        }
    }
    if (cuts.empty()) cuts.push_back({0, 0, image.width, image.height});
    for (const Cut& c : cuts) {
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + Pixel(c.x, c.y);
        // In 64 bits: the sums of user-given ints must not wrap past the check.
        if (c.x < 0 || c.y < 0 || c.width < 1 || c.height < 1 || std::int64_t{c.x} + c.width > image.width ||
            std::int64_t{c.y} + c.height > image.height) {
            throw InputError(name + ": sprite " + what + " does not lie within the " + std::to_string(image.width) +
                             "x" + std::to_string(image.height) + " picture");
        }
        if (c.width > 255 || c.height > 255) {
            throw InputError(name + ": sprite " + what + " is too large (at most 255x255); cut it with --crop");
        }
    }
    return cuts;
}

// Copies the cut row by row, the order PixelArea needs. The cut must have passed CutsOf, as
// nothing is checked here.
PixelArea AreaOf(const png::IndexedImage& image, const Cut& cut) {
    PixelArea area{cut.width, cut.height, {}};
    for (int y = 0; y < cut.height; ++y) {
        for (int x = 0; x < cut.width; ++x) area.pixels.push_back(image.at(cut.x + x, cut.y + y));
    }
    return area;
}

int Encode(Arguments& args) {
    fs::path paletteFile, output;
    Mode mode = Mode::Picture;
    std::optional<std::uint8_t> transparent;
    int blankTopRows = 0;
    std::vector<Input> inputs;
    while (!args.done()) {
        const std::string& arg = args.take();
        const bool perInput = arg == "--size" || arg == "--opaque" || arg == "--crop" || arg == "--widths";
        if (perInput && inputs.empty()) throw UsageError{arg + " must follow the picture it applies to"};
        if (arg == "--palette") {
            paletteFile = args.value(arg);
        } else if (arg == "--output" || arg == "-o") {
            output = args.value(arg);
        } else if (arg == "--mode") {
            const std::string& value = args.value(arg);
            if (value != "glyph" && value != "picture")
                throw UsageError{"--mode: \"" + value + "\" is not glyph or picture"};
            mode = value == "glyph" ? Mode::Glyph : Mode::Picture;
        } else if (arg == "--transparent") {
            transparent = static_cast<std::uint8_t>(ParseIndex(arg, args.value(arg), 0, 255));
        } else if (arg == "--blank-top-rows") {
            blankTopRows = ParseIndex(arg, args.value(arg), 0, 255);
        } else if (arg == "--size") {
            const auto v = ParseNumbers(arg, args.value(arg), 2);
            inputs.back().size = {v[0], v[1]};
        } else if (arg == "--opaque") {
            inputs.back().opaque = true;
        } else if (arg == "--crop") {
            const auto v = ParseNumbers(arg, args.value(arg), 4);
            inputs.back().crops.push_back({v[0], v[1], v[2], v[3]});
        } else if (arg == "--widths") {
            inputs.back().widths = ParseNumbers(arg, args.value(arg), 0);
        } else if (arg.starts_with("-")) {
            throw UsageError{"encode: unknown option " + arg};
        } else {
            inputs.push_back({arg, {}, false, {}, {}});
        }
    }
    if (paletteFile.empty()) throw UsageError{"encode needs --palette"};
    if (output.empty()) throw UsageError{"encode needs --output"};
    if (inputs.empty()) throw UsageError{"encode needs at least one picture"};
    if (blankTopRows > 0 && (mode != Mode::Glyph || !transparent)) {
        throw UsageError{"--blank-top-rows needs --mode glyph and --transparent"};
    }
    for (const Input& input : inputs) {
        if (!input.crops.empty() && !input.widths.empty()) {
            throw UsageError{input.file.string() + ": give --crop or --widths, not both"};
        }
        if (input.opaque && !transparent) throw UsageError{"--opaque needs --transparent"};
    }

    std::vector<fs::path> sources{paletteFile};
    for (const Input& input : inputs) sources.push_back(input.file);
    CheckNamedOnce(sources, output);

    const Palette palette = ReadPaletteBinary(paletteFile);
    std::vector<std::uint8_t> block;
    for (const Input& input : inputs) {
        const png::IndexedImage image = input.size ? png::ReadIndexed(input.file, input.size->first, input.size->second)
                                                   : png::ReadIndexed(input.file);
        CheckColours(input, image, palette, paletteFile, transparent);
        const std::vector<Cut> cuts = CutsOf(input, image);
        for (std::size_t n = 0; n < cuts.size(); ++n) {
            const Cut& cut = cuts[n];
            for (int y = 0; y < std::min(blankTopRows, cut.height); ++y) {
                for (int x = 0; x < cut.width; ++x) {
                    if (image.at(cut.x + x, cut.y + y) != *transparent) {
                        throw InputError(input.file.string() + ": glyph " + std::to_string(n + 1) + ": pixel " +
                                         Pixel(cut.x + x, cut.y + y) + " has colour " +
                                         std::to_string(image.at(cut.x + x, cut.y + y)) + ", but the top " +
                                         std::to_string(blankTopRows) + " rows of a glyph must be transparent");
                    }
                }
            }
            EncodeSprite(AreaOf(image, cut), mode, transparent, block);
        }
    }
    WriteOutput(output, block);
    return 0;
}

int Decode(Arguments& args, std::ostream& out) {
    fs::path paletteFile, output, blockFile;
    std::uint8_t transparent = 254;
    int only = 0;
    while (!args.done()) {
        const std::string& arg = args.take();
        if (arg == "--palette") {
            paletteFile = args.value(arg);
        } else if (arg == "--output" || arg == "-o") {
            output = args.value(arg);
        } else if (arg == "--transparent") {
            transparent = static_cast<std::uint8_t>(ParseIndex(arg, args.value(arg), 0, 255));
        } else if (arg == "--sprite") {
            only = ParseIndex(arg, args.value(arg), 1, 65535);
        } else if (arg.starts_with("-")) {
            throw UsageError{"decode: unknown option " + arg};
        } else if (!blockFile.empty()) {
            throw UsageError{"decode takes one block"};
        } else {
            blockFile = arg;
        }
    }
    if (paletteFile.empty() || output.empty() || blockFile.empty()) {
        throw UsageError{"decode needs --palette, --output and a block"};
    }
    CheckNamedOnce({paletteFile, blockFile}, output);
    const Palette palette = ReadPaletteBinary(paletteFile);
    const std::vector<std::uint8_t> block = ReadSourceFile(blockFile);
    std::vector<DecodedSprite> sprites;
    try {
        sprites = DecodeBlock(block, transparent);
    } catch (const FormatError& e) {
        throw InputError(blockFile.string() + ": " + e.what());
    }
    if (sprites.empty()) throw InputError(blockFile.string() + ": the block is empty");
    if (only > static_cast<int>(sprites.size())) {
        throw InputError(blockFile.string() + ": has " + std::to_string(sprites.size()) + " sprites, no sprite " +
                         std::to_string(only));
    }
    for (std::size_t n = 0; n < sprites.size(); ++n) {
        const DecodedSprite& s = sprites[n];
        out << "sprite " << n + 1 << ": " << s.area.width << "x" << s.area.height << " at byte " << s.offset << ", "
            << s.bytes << " bytes, runs " << s.runs.skip << " skip / " << s.runs.literal << " literal / "
            << s.runs.repeat << " repeat\n";
    }
    out << sprites.size() << " sprites, " << block.size() << " bytes\n";

    const std::size_t first = only ? static_cast<std::size_t>(only - 1) : 0;
    const std::size_t last = only ? first + 1 : sprites.size();
    png::IndexedImage image;
    std::int64_t width = 0;
    for (std::size_t n = first; n < last; ++n) {
        width += sprites[n].area.width;
        image.height = std::max(image.height, sprites[n].area.height);
    }
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(image.height) > png::kMaxPixels ||
        width > png::kMaxSide) {
        throw InputError(blockFile.string() + ": its " + std::to_string(sprites.size()) +
                         " sprites side by side are too wide for one picture; draw one with --sprite N");
    }
    image.width = static_cast<int>(width);
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, transparent);
    int left = 0;
    for (std::size_t n = first; n < last; ++n) {
        const PixelArea& a = sprites[n].area;
        for (int y = 0; y < a.height; ++y) {
            std::copy_n(&a.pixels[static_cast<std::size_t>(y) * a.width], a.width,
                        &image.pixels[static_cast<std::size_t>(y) * image.width + left]);
        }
        left += a.width;
    }
    for (int i = 0; i < 256; ++i) {
        image.palette.push_back(
            {ToEightBit(palette[i * 3]), ToEightBit(palette[i * 3 + 1]), ToEightBit(palette[i * 3 + 2])});
    }
    png::WriteIndexed(output, image);
    return 0;
}

// Gathers --output and the positional files of the palette and text commands.
std::pair<fs::path, std::vector<fs::path>> OutputAndFiles(Arguments& args, const std::string& command) {
    fs::path output;
    std::vector<fs::path> files;
    while (!args.done()) {
        const std::string& arg = args.take();
        if (arg == "--output" || arg == "-o") {
            // A later --output replaces an earlier one, whereas file names are collected in the
            // order given.
            output = args.value(arg);
        } else if (arg.starts_with("-")) {
            throw UsageError{command + ": unknown option " + arg};
        } else {
            files.emplace_back(arg);
        }
    }
    if (output.empty()) throw UsageError{command + " needs --output"};
    if (files.empty()) throw UsageError{command + " needs an input file"};
    return {output, files};
}

// Writes the 768 bytes that ReadPaletteBinary expects, which makes the result usable as --palette
// for encode and decode.
int MakePalette(Arguments& args) {
    const auto [output, files] = OutputAndFiles(args, "palette");
    CheckNamedOnce(files, output);
    const Palette palette = MergePaletteFiles(files);
    WriteOutput(output, std::vector<std::uint8_t>(palette.begin(), palette.end()));
    return 0;
}

int MakeText(Arguments& args) {
    const auto [output, files] = OutputAndFiles(args, "text");
    // OutputAndFiles has already refused an empty list, so this catches two files or more.
    if (files.size() != 1) throw UsageError{"text takes one scroll text file"};
    CheckNamedOnce(files, output);
    // The text is read and checked before WriteOutput is entered, so a fault in it leaves an
    // existing output untouched.
    WriteOutput(output, ReadScrollText(files.front()));
    return 0;
}

}  // namespace

// Returns the process's exit status and lets no std::exception or UsageError out of a command.
// Normal text goes to out and messages to err, each as one line with the program's name in front.
int RunSpriteTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << "xp_sprite: no command (see xp_sprite --help)\n";
        return 2;
    }
    // --help wins wherever it stands, even after a command with faulty options, and nothing is
    // read or written then.
    if (std::find(args.begin(), args.end(), "--help") != args.end() || args[0] == "help") {
        out << kUsage;
        return 0;
    }
    // Leaves out the command's name, so the commands see only their own options and files.
    Arguments rest(args.subspan(1));
    try {
        if (args[0] == "encode") return Encode(rest);
        if (args[0] == "decode") return Decode(rest, out);
        if (args[0] == "palette") return MakePalette(rest);
        if (args[0] == "text") return MakeText(rest);
        err << "xp_sprite: unknown command " << args[0] << " (see xp_sprite --help)\n";
        return 2;
    } catch (const UsageError& e) {
        err << "xp_sprite: " << e.message << " (see xp_sprite --help)\n";
        return 2;
    } catch (const InputError& e) {
        // This handler and the two after it have no return of their own and continue to the shared
        // return 1 at the end.
        err << "xp_sprite: " << e.what() << "\n";
    } catch (const png::PngError& e) {
        err << "xp_sprite: " << e.what() << "\n";
    } catch (const std::exception& e) {  // e.g. out of memory
        err << "xp_sprite: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace xp::sprite
