/*
 * Runs the scroller tool in-process on small source sets in a scratch directory and checks its
 * exit status, the text on both streams and the files it leaves. The fixture's writers lay down
 * sources, Run passes an argument list to RunScrollerTool, and Read and Files inspect the result.
 * Several tests call Run repeatedly on the same directory, so later steps depend on files left by
 * earlier ones, while the captured text belongs to the latest call alone. Expected messages are
 * built with Path because the tool names files by the paths it was given.
 */
#include "tools/scroller/scroller_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "lib/png/png_image.h"
#include "lib/testing/scratch_directory.h"
#include "scroller/content.h"

namespace xp::scroller_tool {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class ScrollerToolTest : public ::testing::Test {
protected:
    // Creates src even for tests that put nothing in it, so that a build of an empty set gets as
    // far as the message about absent sources instead of failing as "not a directory".
    void SetUp() override { fs::create_directories(dir_ / "src"); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void WriteText(const std::string& name, const std::string& text) const {
        // Making the parent here lets a test plant a file in a directory that is not there yet,
        // such as an old block under out before the first build.
        fs::create_directories((dir_ / name).parent_path());
        // Binary mode keeps "\n" as one byte on any platform, which the expected columns and block
        // sizes rely on. The temporary stream closes at the end of the statement, so the text is
        // on disk before the tool runs.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    Bytes Read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        // Stream buffer iterators take raw bytes and do not skip white space as formatted input
        // would. A file that cannot be opened gives an empty vector, so a size or content check
        // fails rather than the read.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Lists one level, with subdirectories such as "fonts" appearing as plain names. A missing
    // directory gives an empty list.
    std::vector<std::string> Files(const std::string& sub) const {
        std::vector<std::string> names;
        if (!fs::exists(dir_ / sub)) return names;
        for (const auto& entry : fs::directory_iterator(dir_ / sub)) names.push_back(entry.path().filename().string());
        // Directory iteration has no set order, so the names are sorted to compare with fixed
        // lists. The order is by byte value, which puts "README.txt" before "config.txt".
        std::sort(names.begin(), names.end());
        return names;
    }
    // Empties both streams before the call, so a test must look at out_ and err_ before it calls
    // Run again.
    int Run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return RunScrollerTool(args, out_, err_);
    }

    // Writes a sheet of 16 by 16 cells, each 8 pixels wide and 16 high, blank except for one
    // pixel. 'A' is 65, which is row 4, column 1, so its cell starts at x 8, y 64. One set pixel
    // means that a correct font block holds exactly one nonzero byte.
    void WriteSheet(const std::string& name) const {
        png::IndexedImage sheet;
        sheet.width = 128;
        sheet.height = 256;
        sheet.pixels.assign(128 * 256, 0);
        sheet.pixels[std::size_t{4 * 16} * 128 + 8] = 1;  // 'A': its top-left pixel
        sheet.palette = {{0, 0, 0}, {255, 255, 255}};
        fs::create_directories((dir_ / name).parent_path());
        png::WriteIndexed(dir_ / name, sheet);
    }
    void WritePicture(const std::string& name) const {
        png::IndexedImage picture;
        picture.width = 320;
        picture.height = 200;
        // The values run 0 to 6 over the whole picture. As 320 is not a multiple of 7,
        // neighbouring rows start at different values, so a shifted row would show.
        for (int i = 0; i < 64000; ++i) picture.pixels.push_back(static_cast<std::uint8_t>(i % 7));
        for (std::uint8_t v = 0; v < 7; ++v) {
            // Widens a 6-bit level to 8 bits by repeating its top bits at the bottom, the form the
            // tool accepts without snapping. Entry 6 is level 54, and 54 * 4 + 3 gives 219.
            const auto eight = static_cast<std::uint8_t>((v * 9 << 2) | (v * 9 >> 4));
            picture.palette.push_back({eight, 0, eight});
        }
        png::WriteIndexed(dir_ / name, picture);
    }
    // A complete source set.
    void WriteFullSet() const {
        // Selector 0 marks font 3 as a built-in font, so that font3.png is used. Its height of 14
        // differs from the 16-row cell and shows whether the packing follows the configuration.
        WriteText("src/config.txt", "exit_effect = 4\nfont 3 = 14, 0\nslot 2 = 48, 63, 1, 0, 0\n");
        WriteText("src/script.txt", "# greeting\n[Tf 3][Tc 7]\\\nHello\n[END]\n");
        WriteText("src/tune.txt", "tempo 60\nA4:1 r:1\n");
        WriteSheet("src/fonts/font3.png");
        WritePicture("src/picture.png");
    }

    xp::testing::ScratchDirectory dir_{"scroller_tool_test"};
    // Captured output of the latest Run: findings of check and build reports arrive in out_,
    // faults and the findings of build in err_.
    std::ostringstream out_, err_;
};

// Follows one full set through to the bytes of its blocks. The six blocks come from five sources,
// since the picture yields both picture.bin and palette.bin.
TEST_F(ScrollerToolTest, BuildWritesEveryBlockOfAFullSet) {
    WriteFullSet();
    ASSERT_EQ(Run({"build", Path("src"), Path("out/set")}), 0) << err_.str();
    EXPECT_EQ(err_.str(), "");
    EXPECT_EQ(
        Files("out/set"),
        (std::vector<std::string>{"config.bin", "fonts.bin", "palette.bin", "picture.bin", "script.bin", "tune.bin"}));

    // The expected block starts from the built-in configuration and changes just what config.txt
    // names, so this also proves that settings left out of the file keep their defaults.
    scroller::EngineConfig config = scroller::BuiltinEngineConfig();
    config.exitEffect = 4;
    config.fontTable[3] = {14, 0};
    config.cycleSlots[2] = {48, 63, 1, 0, 0};
    const auto encoded = scroller::EncodeEngineConfig(config);
    EXPECT_EQ(Read("out/set/config.bin"), Bytes(encoded.begin(), encoded.end()));

    // The comment line is gone, the backslash joins its line to the next without a space, the
    // newline after Hello has become a space, and the one after [END] is dropped. That leaves 6 +
    // 6 + 6 + 5 = 23 bytes.
    const std::string script = "[Tf 3][Tc 7]Hello [END]";
    EXPECT_EQ(Read("out/set/script.bin"), Bytes(script.begin(), script.end()));

    const Bytes tune = Read("out/set/tune.bin");
    ASSERT_EQ(tune.size(), 44u);
    EXPECT_EQ(tune[20], 2);
    // The note and the rest take four bytes each after the first 36. One beat at tempo 60 is 18
    // ticks, and 18 * 48 = 864 is stored low byte first as 96, 3. The rest has zeros where the
    // note has its first two bytes.
    EXPECT_EQ(Bytes(tune.begin() + 36, tune.end()),
              (Bytes{3, 0xA0, 18 * 48 % 256, 18 * 48 / 256, 0, 0, 48 * 18 % 256, 48 * 18 / 256}));

    const Bytes fonts = Read("out/set/fonts.bin");
    ASSERT_EQ(fonts.size(), 20480u);
    // Glyphs are packed without gaps at the font's own height, so 'A' starts at 65 * 14 = 910. The
    // leftmost pixel is the top bit, hence 0x80. The count on the next line shows that the other
    // 20479 bytes are zero.
    EXPECT_EQ(fonts[std::size_t{'A'} * 14], 0x80);  // packed at font 3's height of 14
    EXPECT_EQ(std::count(fonts.begin(), fonts.end(), 0), 20479);

    const Bytes palette = Read("out/set/palette.bin");
    ASSERT_EQ(palette.size(), 768u);
    // Looks at entries 6 and 7, three bytes each. Entry 6 returns from 219 to its 6-bit level 54,
    // and entry 7, which the PNG does not have, is filled with black up to the full 256 entries.
    EXPECT_EQ((Bytes(palette.begin() + 3 * 6, palette.begin() + 3 * 8)), (Bytes{54, 0, 54, 0, 0, 0}));
    const Bytes picture = Read("out/set/picture.bin");
    ASSERT_EQ(picture.size(), 64000u);
    EXPECT_EQ(picture[63999], 63999 % 7);

    const std::string out = out_.str();
    for (const char* line :
         {"config.bin: 135 bytes from ", "script.bin: 23 bytes from ", "tune.bin: 44 bytes from ",
          "fonts.bin: 20480 bytes from ", "palette.bin: 768 bytes from ", "picture.bin: 64000 bytes from "}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
    }
}

// The set has no tune, so an old tune.bin in the output directory must survive unchanged. It is
// still reported, because the program could otherwise load a block that does not belong to this
// set.
TEST_F(ScrollerToolTest, OnlyBlocksWithSourcesAreWrittenAndStaleOnesAreNamed) {
    WriteText("src/script.txt", "Hi[END]");
    WriteText("out/tune.bin", "old");
    ASSERT_EQ(Run({"build", Path("src"), Path("out")}), 0) << err_.str();
    EXPECT_EQ(Files("out"), (std::vector<std::string>{"script.bin", "tune.bin"}));
    EXPECT_EQ(Read("out/tune.bin"), (Bytes{'o', 'l', 'd'}));
    EXPECT_NE(out_.str().find(Path("out/tune.bin") + ": not built from this set, left from before"), std::string::npos)
        << out_.str();
}

TEST_F(ScrollerToolTest, NothingIsWrittenWhenALaterBlockFails) {
    WriteFullSet();
    // The third line fails on length: a beat at tempo 60 is 18.2 ticks, so 20 beats make 364, over
    // the limit of 255. The two leading spaces count, which puts the fault in column 3.
    WriteText("src/tune.txt", "tempo 60\nA4:1\n  A4:20\n");
    WriteText("out/config.bin", "previous");
    EXPECT_EQ(Run({"build", Path("src"), Path("out")}), 1);
    EXPECT_EQ(err_.str(),
              "xp_scroller: " + Path("src/tune.txt") +
                  ":3:3: A4:20 lasts 364 ticks, more than 255 (split it or raise the tempo)\n");
    // config.txt and script.txt are good, yet neither of their blocks appears and the old
    // config.bin is intact. All sources must therefore compile before the first block is written.
    EXPECT_EQ(Files("out"), (std::vector<std::string>{"config.bin"}));
    EXPECT_EQ(Read("out/config.bin"), (Bytes{'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'}));
    EXPECT_EQ(out_.str(), "");
}

// One bad source must not hide faults in the next. The messages come in the order config, script,
// tune, and a fault that concerns a whole value or file, such as the missing end marker, carries
// no line number.
TEST_F(ScrollerToolTest, EverySourcesFaultIsReportedOnItsOwnLine) {
    WriteText("src/config.txt", "font 5 = 17, 6\n");
    WriteText("src/script.txt", "no end marker");
    WriteText("src/tune.txt", "A4:1 speed 3");
    WriteText("src/picture.png", "not a png");
    EXPECT_EQ(Run({"build", Path("src"), Path("out")}), 1);
    const std::string expected = "xp_scroller: " + Path("src/config.txt") + ": font 5 has height 17, above 16\n" +
        "xp_scroller: " + Path("src/script.txt") + ": has no \"[END]\" before its last byte\n" +
        "xp_scroller: " + Path("src/tune.txt") +
        ":1:6: \"speed\" is no item (tempo B, articulation A, NOTE:LENGTH, r:LENGTH)\n";
    EXPECT_EQ(err_.str().substr(0, expected.size()), expected);
    // Only the path is compared for the picture, so the wording of the PNG fault is free to
    // change.
    EXPECT_NE(err_.str().find("xp_scroller: " + Path("src/picture.png") + ": "), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST_F(ScrollerToolTest, CheckReportsEachDrawnCommandAtItsLineAndColumn) {
    WriteText("src/script.txt",
              "# a comment line\n"
              "[Tc 7]Good [Tx 1] text\n"
              "and [Q here, \\\n"
              "[Tc 12345] joined\n"
              "[M1] lost, \n"
              "[ENd [Cs 1,2,3] x\n"
              "[Tf 9]\n"
              "]done[END]\n");
    EXPECT_EQ(Run({"check", Path("src")}), 1);
    const std::string script = Path("src/script.txt");
    const std::string expected[] = {
        ":2:12: error: T has no sub-command \"x\" (it takes f d s c i g w l r t b m v); the rest of the bracket is "
        "drawn",
        ":3:5: error: \"Q\" is no command letter (C M P S T); the \"[\" is dropped and \"Q\" drawn",
        ":4:1: error: T c: argument 1 has 5 characters, more than 4",
        ":5:1: error: M: \"1\" after M is taken as the separator, so the argument begins at the \"]\" and the text "
        "after it is read as arguments (write \"[M 1]\")",
        ":6:1: error: \"[E\" that is not \"[END]\": \"d\" is drawn",
        ":6:6: error: C s: takes 2 arguments, no \"]\" after the last; \"3\" is dropped and the rest drawn",
        ":7:5: warning: T f: font 9 is outside 0-7: the engine reads font table entry 1 (9 mod 8)",
    };
    std::string lines;
    for (const std::string& line : expected) lines += script + line + "\n";
    EXPECT_EQ(out_.str(), lines);
    EXPECT_EQ(err_.str(), "");
    // The same findings for the script file on its own.
    EXPECT_EQ(Run({"check", script}), 1);
    EXPECT_EQ(out_.str(), lines);
}

// A good set gives a single summary line and creates no output. A tune that does not compile is a
// fault and not a script finding, so it goes to err_, and the summary is withheld.
TEST_F(ScrollerToolTest, CheckPassesACleanSetAndReportsOtherFaults) {
    WriteFullSet();
    EXPECT_EQ(Run({"check", Path("src")}), 0) << err_.str();
    EXPECT_EQ(out_.str(), Path("src") + ": no faults, every command runs\n");
    EXPECT_FALSE(fs::exists(dir_ / "out"));

    WriteText("src/tune.txt", "tempo 60 A4:x");
    EXPECT_EQ(Run({"check", Path("src")}), 1);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(),
              "xp_scroller: " + Path("src/tune.txt") +
                  ":1:10: length \"x\" is not a positive number of beats (2, 1/2, 1.5)\n");
}

// Has one warning from each of three places: a built-in font without a sheet, a sheet whose font
// is not built-in, and an unknown command letter. A plain build writes its blocks all the same.
TEST_F(ScrollerToolTest, WarningsDoNotStopTheBuild) {
    WriteText("src/config.txt", "font 4 = 16, 0\n");
    WriteSheet("src/fonts/font5.png");
    WriteText("src/script.txt", "[X[END]");
    EXPECT_EQ(Run({"build", Path("src"), Path("out")}), 0) << err_.str();
    EXPECT_EQ(err_.str(),
              "xp_scroller: warning: " + Path("src/config.txt") + ": font 4 is a built-in font (selector 0) but " +
                  Path("src/fonts/font4.png") + " is missing: its glyphs are empty\n" +
                  "xp_scroller: warning: " + Path("src/fonts/font5.png") +
                  ": font 5 has BIOS selector 6 in the font table, so the engine does not use this sheet (give it "
                  "\"font 5 = 16, 0\" in config.txt)\n" +
                  "xp_scroller: " + Path("src/script.txt") +
                  ":1:1: warning: \"X\" is no command letter (C M P S T); the \"[\" is dropped and \"X\" drawn\n");
    EXPECT_EQ(Files("out"), (std::vector<std::string>{"config.bin", "fonts.bin", "script.bin"}));
    // --strict: the same lines as errors, and nothing written.
    fs::remove_all(dir_ / "out");
    EXPECT_EQ(Run({"build", "--strict", Path("src"), Path("out")}), 1);
    const std::string strictErr = err_.str();
    // Strict mode must change the severity word and keep the number of lines at three, with no
    // finding lost or added.
    EXPECT_EQ(std::count(strictErr.begin(), strictErr.end(), '\n'), 3) << strictErr;
    EXPECT_EQ(err_.str().find("warning"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("xp_scroller: error: " + Path("src/config.txt")), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find(":1:1: error: \"X\""), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(dir_ / "out"));
}

// Values too large for the engine wrap instead of stopping it: 300 - 256 = 44 for the entry and 70
// - 64 = 6 for red. Columns 5 and 9 are where the two arguments start.
TEST_F(ScrollerToolTest, ValuesOutOfRangeWarnAndStrictFailsThem) {
    WriteText("src/script.txt", "[Pc 300,70,0,0] hi [END]\n");
    const std::string script = Path("src/script.txt");
    const std::string lines = script +
        ":1:5: warning: P c: entry 300 is outside 0-255: the engine sets entry 44 (300 mod 256)\n" + script +
        ":1:9: warning: P c: red 70 is above 63: the DAC keeps 6 (70 mod 64)\n";
    EXPECT_EQ(Run({"check", Path("src")}), 0);
    EXPECT_EQ(out_.str(), lines + Path("src") + ": every command runs (see the warnings and notes above)\n");
    EXPECT_EQ(Run({"check", "--strict", Path("src")}), 1);
    std::string strict = lines;
    // Turns the plain findings into the strict ones. The loop ends because each pass removes one
    // "warning" and "error" does not contain that word.
    for (std::size_t at; (at = strict.find("warning")) != std::string::npos;) strict.replace(at, 7, "error");
    EXPECT_EQ(out_.str(), strict);
    EXPECT_EQ(Run({"build", Path("src"), Path("out")}), 0);
    // Build prefixes each finding with the program name, so the two-line text is cut after its
    // first newline and the prefix put before both halves.
    EXPECT_EQ(
        err_.str(),
        "xp_scroller: " + lines.substr(0, lines.find('\n') + 1) + "xp_scroller: " + lines.substr(lines.find('\n') + 1));
    EXPECT_EQ(Run({"build", "--strict", Path("src"), Path("out2")}), 1);
    EXPECT_FALSE(fs::exists(dir_ / "out2"));
}

// The argument runs from the "2" to the "]" of the next command: "2 Hello and welcome [Tc 3" is 25
// characters, with the line break counted as one space. Unlike a value out of range, this stops
// the build without --strict.
TEST_F(ScrollerToolTest, AnUnclosedBracketFailsTheBuildNamedAsSuch) {
    WriteText("src/script.txt", "Ho [Tf 2 Hello and welcome\n[Tc 3] to the show[END]\n");
    EXPECT_EQ(Run({"build", Path("src"), Path("out")}), 1);
    EXPECT_EQ(err_.str(),
              "xp_scroller: " + Path("src/script.txt") +
                  ":1:4: error: T f: unclosed bracket: no \"]\" after \"2\"; the 25 characters up to the "
                  "next \",\" or \"]\" are read as argument 1 and none of them is drawn\n");
    EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST_F(ScrollerToolTest, EveryFaultOfATuneAndAConfigIsReportedUpToTheCap) {
    WriteText("src/config.txt", "entry_effect = 11\nexit_effect = 12\nbogus = 1\n");
    std::string tune = "tempo 120\n";
    for (int i = 0; i < 60; ++i) tune += "H4:1\n";
    WriteText("src/tune.txt", tune);
    EXPECT_EQ(Run({"check", Path("src")}), 1);
    const std::string err = err_.str();
    EXPECT_NE(err.find(Path("src/config.txt") + ":1: "), std::string::npos) << err;
    EXPECT_NE(err.find(Path("src/config.txt") + ":2: "), std::string::npos) << err;
    EXPECT_NE(err.find(Path("src/config.txt") + ":3: "), std::string::npos) << err;
    EXPECT_NE(err.find(Path("src/tune.txt") + ":51:1: \"H4\" is no note"), std::string::npos) << err;
    EXPECT_EQ(err.find(Path("src/tune.txt") + ":52:1:"), std::string::npos) << err;
    EXPECT_NE(err.find("xp_scroller: " + Path("src/tune.txt") + ": 10 more faults not shown\n"), std::string::npos)
        << err;
    // Three configuration faults, 50 tune faults and the summary line make 54, so the cap on the
    // tune takes nothing from the configuration's faults.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3 + 50 + 1) << err;
}

// A level passes only if widening a 6-bit value can produce it. Green 20 in entry 3 is such a
// value (5 * 4 + 0), so the message leaves it out, while red 10 and blue 30 are named. Entry 3 is
// checked although no pixel uses it.
TEST_F(ScrollerToolTest, SnapPaletteRoundsAnEightBitPaletteAndCountsTheEntries) {
    png::IndexedImage picture;
    picture.width = 320;
    picture.height = 200;
    picture.pixels.assign(64000, 1);
    picture.palette = {{0, 0, 0}, {200, 100, 50}, {255, 255, 255}, {10, 20, 30}};
    png::WriteIndexed(dir_ / "src/picture.png", picture);
    EXPECT_EQ(Run({"build", Path("src"), Path("out")}), 1);
    EXPECT_NE(err_.str().find("palette entry 1: red 200, green 100, blue 50 are not 6-bit values"), std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("palette entry 3: red 10, blue 30 are not 6-bit values"), std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("2 palette entries hold 8-bit values; build --snap-palette rounds them"),
              std::string::npos)
        << err_.str();
    ASSERT_EQ(Run({"build", "--snap-palette", Path("src"), Path("out")}), 0) << err_.str();
    EXPECT_NE(out_.str().find(Path("src/picture.png") + ": 2 palette entries rounded from 8-bit to 6-bit values\n"),
              std::string::npos)
        << out_.str();
    const Bytes palette = Read("out/palette.bin");
    // Rounding goes to the nearest of 63 steps and does not just drop two bits: 200 * 63 / 255 is
    // 49.4 and gives 49, where a shift would give 50.
    EXPECT_EQ(Bytes(palette.begin(), palette.begin() + 12), (Bytes{0, 0, 0, 49, 25, 12, 63, 63, 63, 2, 5, 7}));
}

// Both commands must produce sets that pass check even with --strict, so a user starts without
// warnings.
TEST_F(ScrollerToolTest, InitAndExportWriteSetsThatCheckCleanAndNeverOverwrite) {
    ASSERT_EQ(Run({"init", Path("starter")}), 0) << err_.str();
    EXPECT_EQ(Files("starter"),
              (std::vector<std::string>{"README.txt", "config.txt", "fonts", "picture.png", "script.txt", "tune.txt"}));
    EXPECT_EQ(Files("starter/fonts"), (std::vector<std::string>{"font3.png", "font4.png"}));
    const png::IndexedImage font3 = png::ReadIndexed(dir_ / "starter/fonts/font3.png", 128, 256);
    const png::IndexedImage font4 = png::ReadIndexed(dir_ / "starter/fonts/font4.png", 128, 256);
    // Tells whether a sheet has a set pixel at or below the given row of its 16-row cells.
    const auto setBelow = [](const png::IndexedImage& sheet, int row) {
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 128; ++x) {
                if (y % 16 >= row && sheet.at(x, y) != 0) return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(setBelow(font3, 8)) << "font 3's glyphs keep to 8 rows";
    EXPECT_TRUE(setBelow(font4, 8)) << "font 4's use all 16";
    EXPECT_EQ(Run({"check", "--strict", Path("starter")}), 0) << out_.str() << err_.str();
    EXPECT_EQ(out_.str(), Path("starter") + ": no faults, every command runs\n");
    // A second init into the same directory stops at README.txt, the first file of the set, before
    // anything is replaced.
    EXPECT_EQ(Run({"init", Path("starter")}), 1);
    EXPECT_EQ(err_.str(),
              "xp_scroller: " + Path("starter/README.txt") +
                  ": exists already; nothing was written (give a new or empty directory)\n");

    ASSERT_EQ(Run({"export", "showcase", Path("show")}), 0) << err_.str();
    EXPECT_EQ(Files("show"),
              (std::vector<std::string>{"config.txt", "fonts", "picture.png", "script.txt", "tune.txt"}));
    EXPECT_EQ(Run({"check", "--strict", Path("show")}), 0) << out_.str();
    // An unknown set name counts as bad usage, so the status is 2 and not 1, and the directory is
    // not created.
    EXPECT_EQ(Run({"export", "nothing", Path("none")}), 2);
    EXPECT_EQ(err_.str(), "xp_scroller: export: no compiled-in set \"nothing\" (showcase, builtin)\n");
    EXPECT_FALSE(fs::exists(dir_ / "none"));
}

// At speed 2 a glyph enters every frame: 35 a second on the default machine,
// about 4.7 on the 8088.
TEST_F(ScrollerToolTest, TimelineTimesLabelsFromTheMachinesOwnFrames) {
    WriteText("src/config.txt", "entry_effect = 0\n");
    WriteText("src/script.txt",
              "[Ts 2]\n#@ first\n" + std::string(70, 'A') + "\n#@ second\n" + std::string(70, 'B') + "[END]\n");
    // Takes the number at the start of the line that holds the label. If that is the first line,
    // rfind finds nothing and adding 1 wraps to 0, the start of the text. A missing label gives
    // -1, which the checks below turn into a failure.
    const auto labelTime = [](const std::string& out, const std::string& label) {
        const std::size_t at = out.find("#@ " + label);
        if (at == std::string::npos) return -1.0;
        const std::size_t lineStart = out.rfind('\n', at) + 1;
        return std::stod(out.substr(lineStart, at - lineStart));
    };
    const struct {
        const char* machine;
        double perSecond;
    } cases[] = {{"386dx40", 35.0}, {"8088", 4.7}};
    for (const auto& c : cases) {
        ASSERT_EQ(Run({"timeline", Path("src"), "--machine", c.machine}), 0) << err_.str();
        const std::string out = out_.str();
        const double first = labelTime(out, "first"), second = labelTime(out, "second");
        ASSERT_GE(first, 0) << out;
        // There are 71 glyphs between the labels: 70 letters and the space made from the line
        // break. That is about 2.0 seconds at 35 a second and 15.1 at 4.7, with a tenth allowed
        // either way.
        EXPECT_NEAR(second - first, 71 / c.perSecond, 0.1 * 71 / c.perSecond) << c.machine << "\n" << out;
        EXPECT_NE(out.find("pass ends"), std::string::npos) << out;
    }
    EXPECT_EQ(Run({"timeline", Path("src"), "--machine", "z80"}), 2);
    EXPECT_NE(err_.str().find("unknown machine \"z80\" (386dx40, "), std::string::npos) << err_.str();
}

// Separates bad command lines, which give 2 and the usage text on err_, from well-formed ones
// whose inputs or outputs fail, which give 1 and name the path.
TEST_F(ScrollerToolTest, UsageAndMissingInputs) {
    EXPECT_EQ(Run({"--help"}), 0);
    for (const char* part :
         {"xp_scroller build [--strict] [--snap-palette] SRC_DIR OUT_DIR", "config.txt -> config.bin", "script.txt ->",
          "tune.txt ->", "fonts/font3.png ... fonts/font7.png", "picture.png ->", "[Tg pattern"}) {
        EXPECT_NE(out_.str().find(part), std::string::npos) << part;
    }
    const std::vector<std::vector<std::string>> bad = {{},
                                                       {"build", "src"},
                                                       {"check"},
                                                       {"make", "a", "b"},
                                                       {"build", "a", "b", "c"},
                                                       {"check", "--snap-palette", "a"}};
    for (const auto& args : bad) {
        EXPECT_EQ(Run(args), 2);
        EXPECT_EQ(out_.str(), "");
        EXPECT_NE(err_.str().find("usage"), std::string::npos);
    }
    EXPECT_EQ(Run({"build", Path("missing"), Path("out")}), 1);
    EXPECT_EQ(err_.str(), "xp_scroller: " + Path("missing") + ": is not a directory\n");
    EXPECT_EQ(Run({"build", Path("src"), Path("out")}), 1);
    EXPECT_EQ(err_.str(),
              "xp_scroller: " + Path("src") +
                  ": holds none of the sources (config.txt, script.txt, tune.txt, fonts/font3.png ... "
                  "fonts/font7.png, picture.png)\n");
    EXPECT_EQ(Run({"check", Path("missing.txt")}), 1);
    EXPECT_EQ(err_.str(), "xp_scroller: " + Path("missing.txt") + ": cannot open (No such file or directory)\n");
    WriteText("src/script.txt", "x[END]");
    // A plain file stands where the output directory should go, so creating the directory has to
    // fail even though the script compiles.
    WriteText("outfile", "");
    EXPECT_EQ(Run({"build", Path("src"), Path("outfile")}), 1);
    EXPECT_NE(err_.str().find(Path("outfile") + ": cannot create the output directory"), std::string::npos)
        << err_.str();
}

}  // namespace
}  // namespace xp::scroller_tool
