/*
 * Drives RunEndpicTool with whole command lines in a scratch directory and judges it by exit
 * status, messages and the files left behind. Inputs are written straight into that directory,
 * from a good sample picture or by hand, and a spoiled one carries a single fault so that the
 * refusal can be tied to it. Run captures both output streams, and Files shows whether a failed
 * command left an output or a temporary file. Inputs must be on disk before Run is called, and
 * messages must be read before the next Run clears them.
 */
#include "tools/endpic/endpic_tool.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

#include "lib/png/png_image.h"
#include "lib/testing/scratch_directory.h"
#include "tools/endpic/end_picture_codec.h"

namespace xp::endpic {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// GoogleTest makes a new fixture object for each test, so each one has its own dir_ and streams.
// The helpers take names relative to dir_.
class EndpicToolTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // A file that cannot be opened reads as empty, so a missing output shows up as a wrong size or
    // content.
    Bytes Read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Write(const std::string& name, const Bytes& bytes) const {
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before the tool opens it.
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Sorted because directory_iterator promises no order; expected lists must be sorted too.
    // Subfolders are listed but not entered.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    int Run(const std::vector<std::string>& args) {
        // Both buffers are emptied first, so that a check sees the messages of the latest command
        // alone.
        out_.str("");
        err_.str("");
        return RunEndpicTool(args, out_, err_);
    }

    // A good end picture: the standard colours, a ramp, white at 255, and
    // pixels of every index, in runs and alone.
    static png::IndexedImage Sample() {
        png::IndexedImage image;
        image.width = kWidth;
        image.height = kHeight;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The upper half repeats each index over four pixels, x / 4 being 0 for x from 0
                // to 3. In the lower half neighbours differ by 7 and, 7 being odd, 256 pixels in a
                // row take every index once.
                image.pixels.push_back(static_cast<std::uint8_t>(y < 100 ? (x / 4 + y) % 256 : (x * 7 + y * 3) % 256));
            }
        }
        for (const auto& c : kStandardColours) {
            image.palette.push_back({ToEightBit(c[0]), ToEightBit(c[1]), ToEightBit(c[2])});
        }
        // Entries 16 to 254, with the standard colours before and white after, make up the full
        // 256. Entry 100 gets the 6-bit values 100 / 4 = 25, 100 % 64 = 36 and 20.
        for (int i = 16; i < 255; ++i) {
            const auto v = static_cast<std::uint8_t>(i / 4);
            image.palette.push_back({ToEightBit(v), ToEightBit(static_cast<std::uint8_t>(i % 64)), ToEightBit(20)});
        }
        image.palette.push_back({255, 255, 255});
        return image;
    }

    xp::testing::ScratchDirectory dir_{"endpic_tool_test"};
    std::ostringstream out_, err_;
};

TEST_F(EndpicToolTest, EncodeAndDecodeGiveBackThePicturesPixelsAndPalette) {
    const png::IndexedImage image = Sample();
    png::WriteIndexed(dir_ / "picture.png", image);
    ASSERT_EQ(Run({"encode", Path("picture.png"), Path("palette.bin"), Path("stream.bin")}), 0) << err_.str();
    const Bytes palette = Read("palette.bin");
    ASSERT_EQ(palette.size(), 768u);
    // The palette file holds 6-bit components, three bytes an entry, so entry 6 begins at byte 18.
    EXPECT_EQ(Bytes(palette.begin() + 6 * 3, palette.begin() + 6 * 3 + 3), (Bytes{42, 21, 0}));
    EXPECT_EQ(Bytes(palette.begin() + 100 * 3, palette.begin() + 100 * 3 + 3), (Bytes{25, 36, 20}));
    const Bytes stream = Read("stream.bin");
    EXPECT_NE(out_.str().find(std::to_string(stream.size()) + " bytes"), std::string::npos) << out_.str();

    ASSERT_EQ(Run({"decode", Path("palette.bin"), Path("stream.bin"), Path("back.png")}), 0) << err_.str();
    const png::IndexedImage back = png::ReadIndexed(dir_ / "back.png", kWidth, kHeight);
    EXPECT_EQ(back.pixels, image.pixels);
    // Equality holds because every component was widened from 6 bits: 42 is 170 in the PNG, 42 in
    // the palette file and 170 again afterwards.
    EXPECT_EQ(back.palette, image.palette);
    EXPECT_EQ(Files(), (std::vector<std::string>{"back.png", "palette.bin", "picture.png", "stream.bin"}));
}

// A PNG whose PLTE chunk holds `entries` colours, with correct CRCs: the
// good sample's chunks with its palette chunk replaced.
Bytes WithPaletteChunk(const Bytes& png, std::size_t entries) {
    // The eight-byte PNG signature stands before the first chunk.
    Bytes out(png.begin(), png.begin() + 8);
    std::size_t at = 8;
    // A chunk is a four-byte big-endian length, a four-byte type, the data and a four-byte CRC, so
    // the next one starts 12 + length bytes on. The condition keeps the length and type inside the
    // buffer.
    while (at + 8 <= png.size()) {
        const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
            (std::size_t{png[at + 2]} << 8) | png[at + 3];
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        if (type == "PLTE") {
            Bytes chunk = {0, 0, 0, 0, 'P', 'L', 'T', 'E'};
            const std::size_t size = entries * 3;
            // 300 entries make 900 bytes, stored as 0, 0, 3, 132.
            for (int s = 0; s < 4; ++s) chunk[s] = static_cast<std::uint8_t>(size >> (24 - 8 * s));
            chunk.insert(chunk.end(), size, 0xFF);
            // PNG's CRC covers type and data but not the length, hence the start at byte 4 and
            // size + 4. It is computed before its own bytes are appended.
            const uLong crc = crc32(0, &chunk[4], static_cast<uInt>(size + 4));
            for (int s = 0; s < 4; ++s) chunk.push_back(static_cast<std::uint8_t>(crc >> (24 - 8 * s)));
            out.insert(out.end(), chunk.begin(), chunk.end());
        } else {
            out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at),
                       png.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
        }
        at += 12 + length;
    }
    return out;
}

TEST_F(EndpicToolTest, BadPicturesAreRefusedWithOneLineAndNoOutput) {
    struct Case {
        const char* name;
        std::function<void()> make;  // writes bad.png
        // Matched as a substring, since the program name and path before it are checked
        // separately.
        std::string fault;
    };
    const Case cases[] = {
        {"not a PNG",
         [this] {
             Write("bad.png", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0});
         },
         "not a PNG file"},
        {"not indexed",
         [this] {
             const Bytes rgb(kPixels * 3, 40);
             png::WriteRgb(dir_ / "bad.png", kWidth, kHeight, rgb);
         },
         "not an indexed-colour image"},
        {"wrong size",
         [this] {
             png::IndexedImage image = Sample();
             image.height = 199;
             // Dropping one row, to 63,680 pixels, keeps the data in step with the height, so the
             // size is the only fault.
             image.pixels.resize(kPixels - kWidth);
             png::WriteIndexed(dir_ / "bad.png", image);
         },
         "wrong size 320x199, needs 320x200"},
        {"more than 256 colours",
         [this] {
             png::WriteIndexed(dir_ / "good.png", Sample());
             Write("bad.png", WithPaletteChunk(Read("good.png"), 300));
             // The loop below expects bad.png to be alone in the directory.
             fs::remove(dir_ / "good.png");
         },
         "the palette has 300 colours, more than 256"},
        {"too few entries",
         [this] {
             png::IndexedImage image = Sample();
             image.palette.resize(200);
             // Kept below 200 so that no pixel points past the shortened palette.
             for (auto& p : image.pixels) p = static_cast<std::uint8_t>(p % 200);
             png::WriteIndexed(dir_ / "bad.png", image);
         },
         "the palette has 200 entries, needs all 256"},
        {"a standard colour changed",
         [this] {
             png::IndexedImage image = Sample();
             // 255 is the proper widening of 63, so this entry passes as 6-bit and fails on its
             // colour.
             image.palette[1] = {0, 0, 255};
             png::WriteIndexed(dir_ / "bad.png", image);
         },
         "palette entry 1 is (0, 0, 63), not the standard VGA colour (0, 0, 42) (6-bit)"},
        {"entry 255 not white",
         [this] {
             png::IndexedImage image = Sample();
             image.palette[255] = {255, 255, 0};
             png::WriteIndexed(dir_ / "bad.png", image);
         },
         "palette entry 255 is (63, 63, 0), not white (63, 63, 63) (6-bit)"},
        {"a component that is no 6-bit expansion",
         [this] {
             png::IndexedImage image = Sample();
             // The sample's blue here is 20, stored as 81. 82 >> 2 is also 20, but 20 widens to
             // 81, so no 6-bit value gives 82.
             image.palette[77].b = 82;
             png::WriteIndexed(dir_ / "bad.png", image);
         },
         "palette entry 77: blue 82 is not a 6-bit value v stored as (v << 2) | (v >> 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        EXPECT_EQ(Run({"encode", Path("bad.png"), Path("palette.bin"), Path("stream.bin")}), 1);
        const std::string err = err_.str();
        // rfind from position 0 can match only at the very start of the message.
        EXPECT_EQ(err.rfind("xp_endpic: " + Path("bad.png") + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.fault), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(Files(), std::vector<std::string>{"bad.png"});
        fs::remove(dir_ / "bad.png");
    }
}

TEST_F(EndpicToolTest, DecodeNamesTheBadFile) {
    png::WriteIndexed(dir_ / "picture.png", Sample());
    ASSERT_EQ(Run({"encode", Path("picture.png"), Path("palette.bin"), Path("stream.bin")}), 0) << err_.str();
    Bytes stream = Read("stream.bin");
    stream.pop_back();
    Write("short.bin", stream);
    Write("palette5.bin", Bytes(5, 0));
    Bytes loud = Read("palette.bin");
    // Byte 40 is the green of entry 13, as 40 = 13 x 3 + 1, and 64 is one above the 6-bit limit.
    loud[40] = 64;
    Write("loud.bin", loud);

    // Each command pairs one bad file with a good one, so the message has to pick out the right
    // one.
    EXPECT_EQ(Run({"decode", Path("palette.bin"), Path("short.bin"), Path("out.png")}), 1);
    EXPECT_NE(err_.str().find(Path("short.bin") + ": the stream ends"), std::string::npos) << err_.str();
    EXPECT_EQ(Run({"decode", Path("palette5.bin"), Path("stream.bin"), Path("out.png")}), 1);
    EXPECT_NE(err_.str().find(Path("palette5.bin") + ": is 5 bytes, a palette is 768"), std::string::npos)
        << err_.str();
    EXPECT_EQ(Run({"decode", Path("loud.bin"), Path("stream.bin"), Path("out.png")}), 1);
    EXPECT_NE(err_.str().find(Path("loud.bin") + ": entry 13 has a component 64, above 63"), std::string::npos)
        << err_.str();
    EXPECT_FALSE(fs::exists(dir_ / "out.png"));
    EXPECT_FALSE(fs::exists(dir_ / "out.png.tmp"));
}

TEST_F(EndpicToolTest, UsageHelpAndUnwritableOutputs) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out_.str().find("xp_endpic encode PICTURE.png PALETTE.bin STREAM.bin"), std::string::npos);
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"encode", Path("a.png")}), 2);
    EXPECT_EQ(Run({"squash", "a", "b", "c"}), 2);
    // This is the message of the squash command only, since each Run clears the one before.
    EXPECT_NE(err_.str().find("see --help"), std::string::npos);

    png::WriteIndexed(dir_ / "picture.png", Sample());
    // Only the stream's folder is missing. The palette's path is good, so palette.bin must not be
    // left behind when the second output fails.
    EXPECT_EQ(Run({"encode", Path("picture.png"), Path("palette.bin"), Path("missing/stream.bin")}), 1);
    EXPECT_NE(err_.str().find(Path("missing/stream.bin") + ": cannot create a file in"), std::string::npos)
        << err_.str();
    EXPECT_EQ(Files(), std::vector<std::string>{"picture.png"}) << "neither output nor a temporary file is left";
}

TEST_F(EndpicToolTest, FilesNamedTwiceAndNamesThatAreNoFilesAreRefusedWithOneLine) {
    png::WriteIndexed(dir_ / "picture.png", Sample());
    fs::create_directories(dir_ / "folder");
    // Opening a FIFO for reading waits for a writer, so a tool that opened it before looking at
    // its type would hang here.
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    // Errors are compared whole. In the decode case both inputs are bad, and the one line names
    // the first.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"encode", Path("picture.png"), Path("o.bin"), Path("o.bin")},
         Path("o.bin") + ": is named twice as an output"},
        {{"encode", Path("picture.png"), Path("picture.png"), Path("o.bin")},
         Path("picture.png") + ": is an input; it cannot be an output too"},
        {{"encode", Path("folder"), Path("p.bin"), Path("s.bin")}, Path("folder") + ": is a directory"},
        {{"encode", Path("fifo"), Path("p.bin"), Path("s.bin")}, Path("fifo") + ": is not a regular file"},
        {{"decode", Path("folder"), Path("fifo"), Path("out.png")}, Path("folder") + ": is a directory"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.args), 1) << c.error;
        EXPECT_EQ(err_.str(), "xp_endpic: " + c.error + "\n");
        EXPECT_EQ(Files(), (std::vector<std::string>{"fifo", "folder", "picture.png"})) << c.error;
    }
}

}  // namespace
}  // namespace xp::endpic
