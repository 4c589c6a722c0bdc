#include "tools/sprite/sprite_tool.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "lib/png/png_image.h"
#include "lib/testing/scratch_directory.h"
#include "tools/sprite/palette_text.h"

namespace xp::sprite {
namespace {

namespace fs = std::filesystem;

class SpriteToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Write("pal.txt",
              "# test palette\n0 0 0 0\n1 63 0 0   # red\n2 0 63 0\n3 10 20 30\n254 63 0 63\n255 63 63 63\n");
        ASSERT_EQ(Run({"palette", "--output", Path("pal.bin"), Path("pal.txt")}), 0) << err_.str();
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::vector<std::uint8_t> Bytes(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Empties both streams first, so out_ and err_ describe this run alone.
    int Run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return RunSpriteTool(args, out_, err_);
    }

    // An indexed picture in the test palette, pixels from `index(x, y)`.
    void Picture(const std::string& name, int width, int height, const std::function<std::uint8_t(int, int)>& index,
                 png::Rgb colour3 = {40, 81, 121}) const {
        png::IndexedImage image;
        image.width = width;
        image.height = height;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) image.pixels.push_back(index(x, y));
        }
        // These are the 8-bit forms of the entries in pal.txt: 10, 20, 30 become 40, 81, 121.
        // Entries not set stay black, as they do in the compiled palette.
        image.palette.assign(256, {0, 0, 0});
        image.palette[1] = {255, 0, 0};
        image.palette[2] = {0, 255, 0};
        image.palette[3] = colour3;
        image.palette[254] = {255, 0, 255};
        image.palette[255] = {255, 255, 255};
        png::WriteIndexed(dir_ / name, image);
    }

    xp::testing::ScratchDirectory dir_{"sprite_tool_test"};
    std::ostringstream out_, err_;
};

// Gives transparent 254 in runs three pixels wide that shift with each row, and colours 0 to 3
// elsewhere. At (9,1), 9 / 3 + 1 is 4, so the pixel is transparent; in a picture 10 wide it is the
// first such pixel in reading order, which the opaque case relies on.
std::uint8_t Pattern(int x, int y) { return static_cast<std::uint8_t>((x / 3 + y) % 5 == 4 ? 254 : (x * y / 7) % 4); }

TEST_F(SpriteToolTest, PaletteBinaryHoldsTheMergedEntries) {
    const auto bytes = Bytes("pal.bin");
    ASSERT_EQ(bytes.size(), 768u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 9, bytes.begin() + 12),
              (std::vector<std::uint8_t>{10, 20, 30}));
    EXPECT_EQ(bytes[4 * 3], 0);  // unnamed entries are black
    EXPECT_EQ(bytes[767], 63);
}

TEST_F(SpriteToolTest, PictureAndGlyphSheetRoundTrip) {
    Picture("picture.png", 40, 12, Pattern);
    ASSERT_EQ(Run({"encode", "--palette", Path("pal.bin"), "--transparent", "254", "--output", Path("pic.bin"),
                   Path("picture.png"), "--size", "40,12"}),
              0)
        << err_.str();
    // No transparent colour is passed to decode, yet the gaps must come back as 254 for the pixels
    // to match.
    ASSERT_EQ(Run({"decode", "--palette", Path("pal.bin"), "--output", Path("pic.png"), Path("pic.bin")}), 0)
        << err_.str();
    EXPECT_EQ(png::ReadIndexed(dir_ / "pic.png").pixels, png::ReadIndexed(dir_ / "picture.png").pixels);

    // A glyph sheet cut by widths decodes, side by side, to the same sheet.
    Picture("sheet.png", 30, 8, [](int x, int y) { return y < 2 ? std::uint8_t{254} : Pattern(x, y); });
    // The widths 5, 12 and 13 add up to the sheet's 30 columns, and the sheet's top two rows are
    // all 254, as the blank-row option demands.
    ASSERT_EQ(Run({"encode", "--palette", Path("pal.bin"), "--mode", "glyph", "--transparent", "254",
                   "--blank-top-rows", "2", "--output", Path("font.bin"), Path("sheet.png"), "--widths", "5,12,13"}),
              0)
        << err_.str();
    ASSERT_EQ(Run({"decode", "--palette", Path("pal.bin"), "--output", Path("font.png"), Path("font.bin")}), 0);
    EXPECT_EQ(png::ReadIndexed(dir_ / "font.png").pixels, png::ReadIndexed(dir_ / "sheet.png").pixels);
    // These messages come from the decode run. Sprites are numbered from 1, so sprite 2 is the one
    // 12 wide. The space before "0 repeat" keeps a count such as 10 from matching.
    EXPECT_NE(out_.str().find("3 sprites"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("sprite 2: 12x8 at byte"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find(" 0 repeat"), std::string::npos);
}

TEST_F(SpriteToolTest, CropsFromSeveralPicturesMakeOneBlockInOrder) {
    Picture("a.png", 6, 4, [](int x, int) { return static_cast<std::uint8_t>(x % 3); });
    Picture("b.png", 20, 4, [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 4); });
    // Options after a picture apply to that picture: the crops are 10 wide and could not fit
    // a.png, which is 6 wide. The block thus holds all of a.png, then the two crops of b.png,
    // which makes the second crop sprite 3.
    ASSERT_EQ(Run({"encode", "--palette", Path("pal.bin"), "--transparent", "254", "--output", Path("block.bin"),
                   Path("a.png"), Path("b.png"), "--opaque", "--crop", "0,0,10,4", "--crop", "10,1,10,3"}),
              0)
        << err_.str();
    ASSERT_EQ(Run({"decode", "--palette", Path("pal.bin"), "--sprite", "3", "--output", Path("third.png"),
                   Path("block.bin")}),
              0);
    const auto third = png::ReadIndexed(dir_ / "third.png", 10, 3);
    for (int y = 0; y < 3; ++y) {
        // Pixel (x, y) of the crop is (10 + x, 1 + y) in b.png, so the first one is (10 + 1) % 4 =
        // 3.
        for (int x = 0; x < 10; ++x) ASSERT_EQ(third.at(x, y), (10 + x + 1 + y) % 4) << x << "," << y;
    }
    EXPECT_EQ(third.palette[3], (png::Rgb{40, 81, 121}));  // written from the palette binary
}

TEST_F(SpriteToolTest, BadInputFailsWithOneLineNamingTheFileAndWritesNothing) {
    Picture("pic.png", 10, 4, Pattern);
    Picture("wrongcolour.png", 4, 4, [](int, int) { return std::uint8_t{3}; }, {44, 81, 121});
    Picture("closecolour.png", 4, 4, [](int, int) { return std::uint8_t{3}; }, {43, 83, 123});
    Picture("toprow.png", 8, 5, [](int x, int y) { return x == 6 && y == 1 ? std::uint8_t{2} : std::uint8_t{254}; });
    Picture("wide.png", 300, 2, [](int, int) { return std::uint8_t{1}; });
    const std::uint8_t rgb[12] = {};
    png::WriteRgb(dir_ / "rgb.png", 2, 2, rgb);
    Write("notpng.png", "GIF89a");
    Write("pal_dup.txt", "0 0 0 0\n7 1 2 3\n255 63 63 63\n7 1 2 3\n");
    Write("pal_range.txt", "0 0 0 0\n7 1 64 3\n255 63 63 63\n");
    Write("pal_white.txt", "0 0 0 0\n255 63 63 62\n");
    Write("pal_black.txt", "0 0 0 1\n255 63 63 63\n");
    Write("pal_words.txt", "0 0 0 0\nseven 1 2 3\n");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);

    const std::string line1 = std::string(8, ' ') + std::string(292, 'a') + std::string(7, ' ');
    const std::string line2 = std::string(7, ' ') + std::string(482, 'b') + " ";
    Write("text_ok.txt", line1 + "\n" + line2 + "\n");
    Write("text_caps.txt", line1 + "\n" + line2.substr(0, 9) + "B" + line2.substr(10) + "\n");
    Write("text_short.txt", line1.substr(1) + "\n" + line2 + "\n");
    Write("text_lead.txt", " " + line1.substr(0, 8) + line1.substr(9) + "\n" + line2 + "\n");
    Write("text_trail.txt", line1 + "\n" + line2.substr(0, 488) + "  \n");
    Write("text_lines.txt", line1 + "\n" + line2 + "\n\n");

    const std::vector<std::string> encode = {"encode", "--palette", Path("pal.bin"), "--transparent",
                                             "254",    "--output",  Path("out.bin")};
    auto with = [](std::vector<std::string> base, std::initializer_list<std::string> more) {
        base.insert(base.end(), more);
        return base;
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {"missing picture", with(encode, {Path("none.png")}), "none.png: cannot open"},
        {"not a png", with(encode, {Path("notpng.png")}), "notpng.png: not a PNG file"},
        {"not indexed", with(encode, {Path("rgb.png")}), "rgb.png: not an indexed-colour image"},
        {"wrong size", with(encode, {Path("pic.png"), "--size", "10,5"}), "pic.png: wrong size 10x4, needs 10x5"},
        {"palette mismatch", with(encode, {Path("wrongcolour.png")}),
         "wrongcolour.png: palette mismatch: colour 3 is (44,81,121) but (40,81,121) in"},
        {"transparent in opaque picture", with(encode, {Path("pic.png"), "--opaque"}),
         "pic.png: pixel (9,1) is transparent (254), but this picture must have none"},
        {"glyph top rows",
         with(encode, {"--mode", "glyph", "--blank-top-rows", "2", Path("toprow.png"), "--widths", "4,4"}),
         "toprow.png: glyph 2: pixel (6,1) has colour 2, but the top 2 rows of a glyph must be transparent"},
        {"widths do not add up", with(encode, {Path("pic.png"), "--widths", "4,5"}),
         "pic.png: the widths add up to 9, the picture is 10 wide"},
        {"crop outside", with(encode, {Path("pic.png"), "--crop", "5,0,6,4"}),
         "pic.png: sprite 6x4 at (5,0) does not lie within the 10x4 picture"},
        {"too wide for a sprite", with(encode, {Path("wide.png")}), "wide.png: sprite 300x2 at (0,0) is too large"},
        {"palette binary size",
         {"encode", "--palette", Path("pal.txt"), "--output", Path("out.bin"), Path("pic.png")},
         "pal.txt: a palette is 768 bytes"},
        {"entry given twice",
         {"palette", "--output", Path("out.bin"), Path("pal_dup.txt")},
         "pal_dup.txt:4: entry 7 already given at"},
        {"component range",
         {"palette", "--output", Path("out.bin"), Path("pal_range.txt")},
         "pal_range.txt:2: component 64 of entry 7 is not 0-63"},
        {"entry 255 not white",
         {"palette", "--output", Path("out.bin"), Path("pal_white.txt")},
         "pal_white.txt:2: entry 255 must be white"},
        {"entry 0 not black",
         {"palette", "--output", Path("out.bin"), Path("pal_black.txt")},
         "pal_black.txt:1: entry 0 must be black"},
        {"not a number",
         {"palette", "--output", Path("out.bin"), Path("pal_words.txt")},
         "pal_words.txt:2: \"seven\" is not a number"},
        {"capital letter",
         {"text", "--output", Path("out.bin"), Path("text_caps.txt")},
         "text_caps.txt:2: column 10: character 'B' has no glyph"},
        {"section length",
         {"text", "--output", Path("out.bin"), Path("text_short.txt")},
         "text_short.txt:1: section 1 has 306 characters, needs 307"},
        {"leading spaces",
         {"text", "--output", Path("out.bin"), Path("text_lead.txt")},
         "text_lead.txt:1: section 1 begins with 9 and ends with 7 spaces, needs 8 and 7"},
        {"trailing spaces",
         {"text", "--output", Path("out.bin"), Path("text_trail.txt")},
         "text_trail.txt:2: section 2 begins with 7 and ends with 2 spaces, needs 7 and 1"},
        {"line count",
         {"text", "--output", Path("out.bin"), Path("text_lines.txt")},
         "text_lines.txt: needs 2 lines (one per section), has 3"},
        {"bad block",
         {"decode", "--palette", Path("pal.bin"), "--output", Path("out.bin"), Path("pal.txt")},
         "pal.txt: sprite 1 at byte"},
        // Numbers whose sums would wrap past the bounds check.
        {"crop beyond int", with(encode, {Path("pic.png"), "--crop", "2147483647,0,10,10"}),
         "pic.png: sprite 10x10 at (2147483647,0) does not lie within the 10x4 picture"},
        {"widths beyond int", with(encode, {Path("pic.png"), "--widths", "2147483647,2147483647,2"}),
         "pic.png: the widths add up to more than the picture's 10 pixels"},
        // Names that are no files, and files named twice.
        {"directory as picture", with(encode, {dir_.path().string()}), dir_.path().string() + ": is a directory"},
        {"directory as palette",
         {"encode", "--palette", dir_.path().string(), "--output", Path("out.bin"), Path("pic.png")},
         dir_.path().string() + ": is a directory"},
        {"fifo as text", {"text", "--output", Path("out.bin"), Path("fifo")}, "fifo: is not a regular file"},
        {"output is an input",
         {"palette", "--output", Path("pal.txt"), Path("pal.txt")},
         "pal.txt: is an input; it cannot be an output too"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 1) << c.name;
        const std::string error = err_.str();
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), error.size() - 1) << c.name << ": not one line: " << error;
        EXPECT_FALSE(fs::exists(dir_ / "out.bin")) << c.name;
        EXPECT_FALSE(fs::exists(dir_ / "out.bin.tmp")) << c.name;
    }

    // Colours are compared at 6 bits, as the palette stores them.
    EXPECT_EQ(Run(with(encode, {Path("closecolour.png")})), 0) << err_.str();
    ASSERT_EQ(Run({"text", "--output", Path("text.bin"), Path("text_ok.txt")}), 0) << err_.str();
    const auto text = Bytes("text.bin");
    ASSERT_EQ(text.size(), 798u);
    EXPECT_EQ(text[306], ' ');
    EXPECT_EQ(text[307], ' ');
    EXPECT_EQ(text[314], 'b');
    EXPECT_EQ(text[797], 0);
}

TEST_F(SpriteToolTest, UsageErrorsExitWithTwo) {
    Picture("pic.png", 4, 4, Pattern);
    // In order: no command, an unknown command, missing required options, no output, a crop with
    // three numbers, an unknown mode, a colour above 255, and an option without its value. The
    // picture named does exist, so status 2 cannot be confused with a bad input file.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"shrink"},
        {"encode", "--crop", "0,0,1,1", Path("pic.png")},
        {"encode", "--palette", Path("pal.bin"), Path("pic.png")},
        {"encode", "--palette", Path("pal.bin"), "--output", Path("o.bin"), Path("pic.png"), "--crop", "1,2,3"},
        {"encode", "--palette", Path("pal.bin"), "--output", Path("o.bin"), "--mode", "fancy", Path("pic.png")},
        {"encode", "--palette", Path("pal.bin"), "--output", Path("o.bin"), "--transparent", "300", Path("pic.png")},
        {"decode", "--palette"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        EXPECT_EQ(Run(args), 2) << line;
        EXPECT_NE(err_.str().find("see xp_sprite --help"), std::string::npos) << line << ": " << err_.str();
    }
    // Asking for help is no error: status 0, with the text on out instead of err.
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out_.str().find("usage: xp_sprite"), std::string::npos);
}

}  // namespace
}  // namespace xp::sprite
