/*
 * Checks the decoder and the palette load on an emulated machine, reading results back from its
 * video memory, DAC and clock. Handmade streams pin down literals, runs and the cut at the last
 * pixel. The built-in stream is walked without the decoder, and also decoded and compared with the
 * PNG in pixels, time and colours. The palette test records port accesses to show that a load
 * waits out a retrace already running but not the next one.
 */
#include "endpic/end_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "endpic/data/end_picture_data.h"
#include "lib/png/png_image.h"
#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/port_bus.h"
#include "pc/vga.h"

namespace endpic {
namespace {

using Bytes = std::vector<std::uint8_t>;

// No case of the decode test draws colour 55h, so a pixel that still holds it was not written.
constexpr std::uint8_t kUntouched = 0x55;
constexpr std::uint32_t kWindowBytes = 0x10000;  // the whole A000h window, past the picture's end

class EndPictureTest : public ::testing::Test {
protected:
    EndPictureTest() {
        machine_.powerOn();
        machine_.biosVideo().setVideoMode(0x13);
    }
    std::uint8_t Pixel(std::uint32_t p) { return machine_.vga().memory()[p]; }

    pc::Machine machine_;
};

// The remainder goes out as bare bytes, so the colour must be at most C0h or they would be read as
// run bytes. For 63,990 pixels it makes 1,015 runs and 45 singles.
Bytes Repeat(std::size_t count, std::uint8_t colour) {  // literal colour, runs of 63 and singles
    Bytes stream;
    for (; count >= 63; count -= 63) stream.insert(stream.end(), {0xFF, colour});
    stream.insert(stream.end(), count, colour);
    return stream;
}

struct DecodeCase {
    const char* name;
    Bytes stream;
    std::uint32_t from;  // where the expected pixels start
    Bytes pixels;        // followed by untouched memory
};

TEST_F(EndPictureTest, DecodesLiteralsAndRunsAndStopsAtTheLastPixel) {
    const Bytes nearlyFull = Repeat(kPicturePixels - 10, 1);
    Bytes pastTheEnd = nearlyFull;
    // Ten pixels are left here, so the run of 63 is cut to 10 and both 09h bytes must stay unread;
    // the expected pixels start two before the cut run, at 63,988.
    pastTheEnd.insert(pastTheEnd.end(), {0xFF, 7, 0x09, 0x09});
    const DecodeCase cases[] = {
        {"the picture's first bytes",
         {0xC5, 0x6F, 0x6E, 0x6F, 0xC3, 0x6E, 0x6F, 0x12, 0x13, 0x12, 0x10},
         0,
         {0x6F, 0x6F, 0x6F, 0x6F, 0x6F, 0x6E, 0x6F, 0x6E, 0x6E, 0x6E, 0x6F, 0x12, 0x13, 0x12, 0x10}},
        {"C0h is a literal pixel of colour 192", {0xC0}, 0, {0xC0}},
        {"C1h 05h is one pixel of colour 5", {0xC1, 0x05}, 0, {0x05}},
        {"FFh 00h is 63 pixels of colour 0", {0xFF, 0x00}, 0, Bytes(63, 0x00)},
        {"a run byte without its colour draws nothing", {0x03, 0xD0}, 0, {0x03}},
        {"a run past the last pixel is cut there",
         pastTheEnd,
         kPicturePixels - 12,
         {1, 1, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled for each case, so pixels of the case before cannot pass for this one's.
        machine_.fill8(kFrameBuffer, kUntouched, kWindowBytes);
        DecodeEndPicture(machine_, c.stream);
        for (std::size_t i = 0; i < c.pixels.size(); ++i) {
            ASSERT_EQ(Pixel(c.from + static_cast<std::uint32_t>(i)), c.pixels[i]) << "pixel " << c.from + i;
        }
        const std::uint32_t end = c.from + static_cast<std::uint32_t>(c.pixels.size());
        // Looks at up to 300 bytes after the expected pixels; for the cut run that is 64,000 to
        // 64,299, still inside the window.
        for (std::uint32_t p = end; p < std::min(end + 300, kWindowBytes); ++p) {
            ASSERT_EQ(Pixel(p), kUntouched) << "pixel " << p << " written";
        }
    }
}

// The built-in stream read by the format's rules alone.
TEST(BuiltInPicture, StreamHoldsExactly64000PixelsAndNoRunCrossesARow) {
    const auto stream = data::EndPictureData;
    std::uint32_t pixels = 0;
    std::size_t at = 0;
    while (at < stream.size() && pixels < kPicturePixels) {
        const std::uint8_t b = stream[at];
        const std::uint32_t count = b > 0xC0 ? b - 0xC0u : 1;
        if (count > 1) {
            // First and last pixel of a run must share a row: a run of 3 from pixel 318 would end
            // at 320, row 1 against row 0.
            ASSERT_EQ(pixels / 320, (pixels + count - 1) / 320) << "the run at byte " << at << " crosses a row";
        }
        // Tests the byte and not the count, as C1h is a run of one pixel and still has a colour
        // byte.
        at += b > 0xC0 ? 2 : 1;
        pixels += count;
    }
    EXPECT_EQ(pixels, kPicturePixels);
    EXPECT_EQ(at, stream.size()) << "the stream ends with the last pixel";
    EXPECT_EQ(data::EndPicturePalette.size(), 768u);
}

TEST_F(EndPictureTest, BuiltInPictureDecodesToTheArtworkAtTheCardsPace) {
    const xp::png::IndexedImage art = xp::png::ReadIndexed(ENDPIC_PICTURE_PNG, 320, 200);
    const pc::Nanoseconds start = machine_.now();
    DecodeEndPicture(machine_, data::EndPictureData);
    const pc::Nanoseconds took = machine_.now() - start;
    for (std::uint32_t p = 0; p < kPicturePixels; ++p) ASSERT_EQ(Pixel(p), art.pixels[p]) << "pixel " << p;
    // Every pixel is one charged byte to the card (timer ticks add a little).
    const pc::Nanoseconds perByte = machine_.profile().videoByteNs;
    EXPECT_GE(took, kPicturePixels * perByte);
    EXPECT_LT(took, kPicturePixels * perByte + 1'000'000);
    ASSERT_EQ(art.palette.size(), 256u);
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint8_t six[3] = {data::EndPicturePalette[3 * i], data::EndPicturePalette[3 * i + 1],
                                     data::EndPicturePalette[3 * i + 2]};
        // Widens 6 bits to 8 by repeating the top two bits at the bottom, so 0 stays 0, 42 becomes
        // 170 and 63 becomes 255.
        EXPECT_EQ(art.palette[i],
                  (xp::png::Rgb{static_cast<std::uint8_t>((six[0] << 2) | (six[0] >> 4)),
                                static_cast<std::uint8_t>((six[1] << 2) | (six[1] >> 4)),
                                static_cast<std::uint8_t>((six[2] << 2) | (six[2] >> 4))}))
            << "entry " << i;
    }
}

// Input status reads and DAC writes, with their times.
class PortLog : public pc::PortObserver {
public:
    void onPortAccess(const pc::PortAccess& access) override {
        if (access.port == 0x3DA || access.port == 0x3C8) accesses.push_back(access);
    }
    std::vector<pc::PortAccess> accesses;
};

TEST_F(EndPictureTest, LoadPaletteWaitsOnlyForARetraceInProgress) {
    Palette palette{};
    // Values stay within 6 bits and step by 7 modulo 64, so a load that slipped by one component
    // would not match.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 7 % 64);
    auto inRetrace = [this] { return (machine_.in8(0x3DA) & 0x08) != 0; };

    for (const bool during : {true, false}) {
        SCOPED_TRACE(during ? "called during a retrace" : "called between two retraces");
        while (!inRetrace()) {}
        if (!during) {
            while (inRetrace()) {}
            machine_.spend(2'000'000);  // well before the next one, 14 ms after the last
        }
        // Attached only now, so the status reads that set up the case stay out of the log.
        PortLog log;
        pc::Attachment attached = machine_.attachPortObserver(log);
        const pc::Nanoseconds start = machine_.now();
        LoadPalette(machine_, palette);
        attached.detach();
        EXPECT_EQ(machine_.vga().dac(), palette);

        ASSERT_GE(log.accesses.size(), 2u);
        const pc::PortAccess& load = log.accesses.back();
        ASSERT_EQ(load.port, 0x3C8) << "the DAC load comes last";
        const pc::PortAccess& lastPoll = log.accesses[log.accesses.size() - 2];
        EXPECT_EQ(lastPoll.value & 0x08, 0) << "loaded once the retrace bit is clear";
        // Each earlier poll must have seen the bit set, or the wait went on after the retrace was
        // over. With two entries the loop has nothing to check.
        for (std::size_t i = 0; i + 2 < log.accesses.size(); ++i) EXPECT_NE(log.accesses[i].value & 0x08, 0);
        if (during) {
            EXPECT_GT(log.accesses.size(), 2u) << "the retrace in progress is waited out";
            EXPECT_LT(lastPoll.time - start, 200'000) << "a retrace lasts about two scan lines";
        } else {
            EXPECT_EQ(log.accesses.size(), 2u) << "one look at the status, no wait for the next retrace";
            EXPECT_LT(load.time - start, 100'000);
        }
    }
}

}  // namespace
}  // namespace endpic
