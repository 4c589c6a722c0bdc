/*
 * Checks the emulated VGA through the ports and addresses a program would use, then compares the
 * result with the timing functions, the planes or a rendered frame. VgaTest powers on a fresh
 * Machine for each test and holds the one frame that render() fills and pixel() reads. The timing
 * tests measure by polling, where each port access moves the machine's clock; the memory tests
 * write through CPU addresses and look at the planes behind them. The display tests change
 * registers or memory, render, and examine single pixels.
 */
#include "pc/vga.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/bios_video.h"
#include "pc/fonts/rom_fonts.h"
#include "pc/machine.h"
#include "pc/vga_timing.h"

namespace pc {
namespace {

using vga_timing::kDotsPerFrame;
using vga_timing::kDotsPerLine;
using vga_timing::TimeOfDot;

// Five (index, value) pairs: two for the sequencer, three for the graphics controller.
using RegisterSequence = std::array<std::array<std::uint8_t, 2>, 5>;
// Opens the font for the CPU: writes go to plane 2 alone, addressing is linear instead of
// odd/even, the window moves to A000h, and reads come from plane 2.
constexpr RegisterSequence kFontPlaneAccess{{{0x02, 0x04}, {0x04, 0x07}, {0x05, 0x00}, {0x06, 0x04}, {0x04, 0x02}}};
// Undoes kFontPlaneAccess: planes 0 and 1 with odd/even addressing, seen at B800h.
constexpr RegisterSequence kTextModeAccess{{{0x02, 0x03}, {0x04, 0x03}, {0x05, 0x10}, {0x06, 0x0E}, {0x04, 0x00}}};

void Apply(Machine& m, const RegisterSequence& sequence) {
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        // The first two pairs go to the sequencer, the rest to the graphics controller; the data
        // port lies one above the index port.
        const std::uint16_t port = i < 2 ? 0x3C4 : 0x3CE;
        m.out8(port, sequence[i][0]);
        m.out8(static_cast<std::uint16_t>(port + 1), sequence[i][1]);
    }
}

void WriteAttribute(Machine& m, std::uint8_t index, std::uint8_t value) {
    // Reading the input status makes port 3C0h expect an index next. Without it the index could be
    // taken as data.
    m.in8(0x3DA);
    // Bit 5 keeps the palette address source on; an index without it would blank the screen.
    m.out8(0x3C0, static_cast<std::uint8_t>(index | 0x20));
    m.out8(0x3C0, value);
}

// Polls the input status register until (status & mask) != 0 equals `set`.
Nanoseconds WaitForStatus(Machine& m, std::uint8_t mask, bool set) {
    // The limit turns a status that never changes into a test failure instead of an endless loop.
    for (int polls = 0; polls < 1'000'000; ++polls) {
        // The time is taken after the read, so an edge is reported at the poll that sees it, up to
        // one port access late.
        if (((m.in8(0x3DA) & mask) != 0) == set) return m.now();
    }
    ADD_FAILURE() << "input status never changed";
    return m.now();
}

Nanoseconds DotsToNs(std::int64_t dots) { return TimeOfDot(dots); }

class VgaTest : public ::testing::Test {
protected:
    void SetUp() override { m.powerOn(); }
    const RgbFrame& render() {
        // Each call overwrites the same frame, so a reference from an earlier call shows the
        // newest picture too.
        m.vga().render(*frame);
        return *frame;
    }
    // Reads the last rendered frame, so render() has to come first; the coordinates are not
    // checked.
    std::uint32_t pixel(int x, int y) const { return frame->pixels[y * frame->width + x]; }
    void hideCursor() {
        // Bit 5 of CRTC register 0Ah switches the cursor off, which keeps its lines out of the
        // pixels compared.
        m.out8(0x3D4, 0x0A);
        m.out8(0x3D5, 0x20);
    }
    // Moves the clock to `dot` within display frame `n`.
    void goToFrame(std::int64_t n, std::int64_t dot = 1000) { m.advanceTo(TimeOfDot(n * kDotsPerFrame + dot)); }

    Machine m;
    std::unique_ptr<RgbFrame> frame = std::make_unique<RgbFrame>();
};

// --- input status timing -------------------------------------------------------------

struct StretchCase {
    std::string name;
    std::int64_t startDot;  // where in a frame the measurement starts
    std::uint8_t mask;
    bool level;        // the stretch measured: (status & mask) != 0 == level
    bool wholePeriod;  // from one start of the stretch to the next
    std::int64_t expectedDots;
};

TEST_F(VgaTest, InputStatusStretchesPolledThroughThePort) {
    const std::vector<StretchCase> cases{
        {"vertical retrace pulse", 0, 0x08, true, false, 2 * kDotsPerLine},
        {"frame period (70.086 Hz)", 0, 0x08, true, true, kDotsPerFrame},
        {"displayed part of a line", 100 * kDotsPerLine + 700, 0x01, false, false, 640},
        {"horizontal blanking", 100 * kDotsPerLine, 0x01, true, false, 160},
        {"line period", 100 * kDotsPerLine, 0x01, false, true, kDotsPerLine},
        {"vertical blanking", 399 * kDotsPerLine, 0x01, true, false, 160 + 49 * kDotsPerLine},
    };
    m.cpu().cli();  // no timer ticks inside the measured stretches
    std::int64_t frameIndex = 1;
    for (const StretchCase& c : cases) {
        m.advanceTo(TimeOfDot(frameIndex * kDotsPerFrame + c.startDot));
        // The longest measurement needs less than two frames after its start, so a step of three
        // keeps the next start ahead of the clock.
        frameIndex += 3;
        // Waiting for the opposite level first makes `begin` a real edge and not some point in the
        // middle of a stretch.
        WaitForStatus(m, c.mask, !c.level);
        const Nanoseconds begin = WaitForStatus(m, c.mask, c.level);
        Nanoseconds end = WaitForStatus(m, c.mask, !c.level);
        // The end of the stretch has been seen by now, so this wait finds the start of the next
        // one, a full period after `begin`.
        if (c.wholePeriod) end = WaitForStatus(m, c.mask, c.level);
        const Nanoseconds expected = DotsToNs(c.expectedDots);
        // Both edges are seen between zero and one port access late, so their difference is off by
        // less than one access.
        EXPECT_NEAR(static_cast<double>(end - begin), static_cast<double>(expected),
                    static_cast<double>(m.profile().portAccessNs))
            << c.name;
    }
}

// The time of every change of the input status seen by a retrace wait, with
// identical polls skipped by the machine and with every poll made.
TEST_F(VgaTest, SkippedPollsSeeWhatSteppedPollsSee) {
    struct Change {
        Nanoseconds time;
        std::uint8_t bits;
        bool operator==(const Change&) const = default;
    };
    m.cpu().cli();
    // Polls made back to back are this far apart, which fixes the times the stepped loop below has
    // to check.
    const Nanoseconds cost = m.profile().portAccessNs;
    for (int k = 0; k < 12; ++k) {
        // Start points spread over a frame, off the dot grid.
        m.advanceTo(TimeOfDot((k + 2) * kDotsPerFrame + k * 29'989) + k);
        m.out8(0x80, 0);  // some other access: the first poll below starts a new series
        std::vector<Change> skipped, stepped;
        const Nanoseconds start = m.now();
        int polls = 0;
        // Phase 0 waits for retrace and phase 1 for its end. A start inside a retrace finishes
        // phase 0 at the first poll.
        for (int phase = 0; phase < 2; ++polls) {
            const std::uint8_t bits = m.in8(0x3DA);
            // Records the first poll and after that only polls whose bits differ from the last
            // entry, so skipped repeats leave no gap in the list.
            if (skipped.empty() || skipped.back().bits != bits) skipped.push_back({m.now(), bits});
            if (((bits & 0x08) != 0) == (phase == 0)) ++phase;  // retrace begins, then ends
        }
        // The reference: the status worked out at start + cost, start + 2 * cost and so on, where
        // unskipped polls would finish, until it has as many changes as were seen through the
        // port.
        for (Nanoseconds t = start + cost; stepped.size() < skipped.size(); t += cost) {
            const std::uint8_t bits = vga_timing::StatusBits(t);
            if (stepped.empty() || stepped.back().bits != bits) stepped.push_back({t, bits});
        }
        ASSERT_EQ(skipped.size(), stepped.size());
        for (std::size_t i = 0; i < skipped.size(); ++i) {
            ASSERT_EQ(skipped[i], stepped[i]) << "start " << start << ", change " << i;
        }
        // Bit 0 changes twice on each of the 400 displayed lines, about 800 times a frame, so 5000
        // leaves several polls for each change but not a whole frame of single steps.
        EXPECT_LT(polls, 5000) << "identical polls were not skipped (start " << start << ")";
    }
}

// A retrace wait that names bit 3 skips past the line-by-line changes of
// bit 0 too, and still sees each edge of bit 3 at the poll a poll-by-poll
// loop sees it, on every profile.
TEST(VgaPolls, RetraceWaitOnBit3SeesEachEdgeWhereEveryPollWould) {
    // Profiles carry their own port access time, and with it their own grid of poll times.
    for (const MachineProfile& profile : AllProfiles()) {
        SCOPED_TRACE(profile.name);
        Machine machine(profile);
        machine.powerOn();
        machine.cpu().cli();
        const Nanoseconds cost = profile.portAccessNs;
        for (int k = 0; k < 6; ++k) {
            // Each round starts 61,337 dots deeper into a frame and 3 ns further off the dot grid,
            // so the polls meet the edges at varying distances.
            machine.advanceTo(TimeOfDot((k + 2) * kDotsPerFrame + k * 61'337) + 3 * k);
            machine.out8(0x80, 0);
            const Nanoseconds start = machine.now();
            std::vector<Nanoseconds> edges;
            int polls = 0;
            // Four edges are two retraces, beginning and end. Should the start lie inside a
            // retrace, the first poll counts as an edge; the reference loop also begins with
            // false, so both lists agree.
            for (bool inRetrace = false; edges.size() < 4; ++polls) {
                // The mask names the bit the caller waits for, which allows changes of the other
                // bits to be passed over; hence just bit 3 of the result is used.
                const bool now = (machine.pollPort8(0x3DA, 0x08) & 0x08) != 0;
                if (now != inRetrace) edges.push_back(machine.now());
                inRetrace = now;
            }
            std::vector<Nanoseconds> stepped;
            bool inRetrace = false;
            for (Nanoseconds t = start + cost; stepped.size() < edges.size(); t += cost) {
                const bool now = (vga_timing::StatusBits(t) & 0x08) != 0;
                if (now != inRetrace) stepped.push_back(t);
                inRetrace = now;
            }
            EXPECT_EQ(edges, stepped) << "start " << start;
            // The four edges span more than a frame, with some 800 changes of bit 0 in each, so
            // stopping at every change would far exceed 40 polls.
            EXPECT_LT(polls, 40) << "the changes of bit 0 were not skipped";
        }
    }
}

TEST(VgaTiming, NextRetraceChangeIsExact) {
    // The 30 ms cover a little over two frames of about 14.3 ms, so retrace starts and ends are
    // both met.
    for (Nanoseconds t = 5 * kNanosecondsPerSecond; t < 5 * kNanosecondsPerSecond + 30'000'000; t += 4'999) {
        const Nanoseconds next = vga_timing::NextRetraceChange(t);
        const auto retrace = [](Nanoseconds at) { return vga_timing::StatusBits(at) & 0x08; };
        ASSERT_GT(next, t);
        // The two checks pin the change to one nanosecond: just before `next` the bit is as it was
        // at t, and at `next` it differs.
        ASSERT_EQ(retrace(next - 1), retrace(t)) << t;
        ASSERT_NE(retrace(next), retrace(t)) << t;
    }
}

TEST(VgaTiming, NextStatusChangeIsExact) {
    // A line lasts about 32 microseconds and its blanking about 6, so steps of 977 ns put several
    // samples in each part.
    for (Nanoseconds t = 5 * kNanosecondsPerSecond; t < 5 * kNanosecondsPerSecond + 30'000'000; t += 977) {
        const Nanoseconds next = vga_timing::NextStatusChange(t);
        ASSERT_GT(next, t);
        ASSERT_EQ(vga_timing::StatusBits(next - 1), vga_timing::StatusBits(t)) << t;
        ASSERT_NE(vga_timing::StatusBits(next), vga_timing::StatusBits(t)) << t;
    }
}

// Notes the machine's clock at each call. It keeps a reference, so the machine must outlive it.
struct RetraceRecorder final : RetraceListener {
    explicit RetraceRecorder(Machine& machine) : m(machine) {}
    void onRetrace() override { times.push_back(m.now()); }
    Machine& m;
    std::vector<Nanoseconds> times;
};

TEST_F(VgaTest, RetraceListenerIsCalledAtEveryRetraceStart) {
    EXPECT_EQ(m.vga().frameNumber(), 0u);
    RetraceRecorder recorder(m);
    Attachment attached = m.vga().attachRetraceListener(recorder);
    m.advanceTo(kNanosecondsPerSecond);
    // The count goes up once a frame, and the 71st retrace lies beyond the first second.
    EXPECT_EQ(m.vga().frameNumber(), 70u);  // 70.086 Hz
    ASSERT_EQ(recorder.times.size(), 70u);
    for (std::size_t i = 0; i < recorder.times.size(); ++i) {
        const Nanoseconds t = recorder.times[i];
        EXPECT_NE(vga_timing::StatusBits(t) & 0x08, 0) << "call " << i;
        // Set at t but clear one nanosecond earlier: the call comes exactly at the start of the
        // retrace, not somewhere within it.
        EXPECT_EQ(vga_timing::StatusBits(t - 1) & 0x08, 0) << "call " << i;
    }
    // After detaching, the recorder gets no more calls, while the frame number goes on counting to
    // 140.
    attached.detach();
    m.advanceTo(2 * kNanosecondsPerSecond);
    EXPECT_EQ(recorder.times.size(), 70u);
    EXPECT_EQ(m.vga().frameNumber(), 140u);
}

// --- memory mapping --------------------------------------------------------------------

struct MappingCase {
    std::string name;
    std::uint8_t mode;
    bool fontPlaneAccess;
    std::uint32_t address;
    int plane;  // where the byte lands, -1: nowhere
    std::uint16_t offset;
};

TEST_F(VgaTest, CpuAddressesReachTheirPlanes) {
    // In chain-4, A1235h is byte 1235h of the window: the low two bits give plane 1, the remaining
    // bits 1235h >> 2 = 048Dh. In text mode the lowest bit picks plane 0 or 1 and is cleared in
    // the offset, so 101h lands at 100h in plane 1.
    const std::vector<MappingCase> cases{
        {"mode 13h: chain-4, A0 and A1 pick the plane", 0x13, false, 0xA1235, 1, 0x048D},
        {"mode 13h: last visible pixel", 0x13, false, 0xA0000 + 63'999, 3, 15'999},
        {"mode 13h: B800h is not decoded", 0x13, false, 0xB8000, -1, 0},
        {"mode 03h: character byte in plane 0", 0x03, false, 0xB8000 + 0x100, 0, 0x100},
        {"mode 03h: attribute byte in plane 1", 0x03, false, 0xB8000 + 0x101, 1, 0x100},
        {"mode 03h: A000h is not decoded", 0x03, false, 0xA0000, -1, 0},
        {"font plane access: A000h is plane 2, linear", 0x03, true, 0xA0000 + 0x1FFF, 2, 0x1FFF},
        {"font plane access: B800h is not decoded", 0x03, true, 0xB8000, -1, 0},
    };
    for (const MappingCase& c : cases) {
        m.biosVideo().setVideoMode(c.mode);
        // Has to follow the mode set, which loads registers of its own.
        if (c.fontPlaneAccess) Apply(m, kFontPlaneAccess);
        std::array<std::uint8_t, 4> before{};
        // The old bytes are kept so that the planes which should not be hit, all four for plane
        // -1, can be shown to be unchanged.
        for (int p = 0; p < 4; ++p) before[p] = m.vga().planeByte(p, c.offset);
        m.write8(c.address, 0x5A);
        for (int p = 0; p < 4; ++p) {
            const std::uint8_t expected = p == c.plane ? std::uint8_t{0x5A} : before[p];
            EXPECT_EQ(m.vga().planeByte(p, c.offset), expected) << c.name << ", plane " << p;
        }
        // An address outside the current window reads as FFh; inside it the byte just written
        // comes back.
        EXPECT_EQ(m.read8(c.address), c.plane < 0 ? 0xFF : 0x5A) << c.name;
        if (c.fontPlaneAccess) Apply(m, kTextModeAccess);
    }
}

// The state in which a block is moved. The map mask has one bit for each plane that writes may
// reach, and `address` is where the block starts.
struct AccessSetup {
    std::string name;
    std::uint8_t mode;
    bool fontPlaneAccess;
    std::uint8_t mapMask;
    std::uint32_t address;
};

// The bulk forms (REP MOVSW, REP STOSB, reads) must land exactly where the
// byte-by-byte forms do, fast path or not.
TEST(Vga, BlockTransfersEqualByteTransfers) {
    // Besides plain runs there are unaligned starts (7 and 161), masks that leave planes out, and
    // a block that begins 16 bytes before the end of the 64K window.
    const std::vector<AccessSetup> setups{
        {"mode 13h", 0x13, false, 0x0F, 0xA0000 + 320 * 80},
        {"mode 13h, planes 0 and 2 only", 0x13, false, 0x05, 0xA0000 + 7},
        {"mode 13h, run past the window", 0x13, false, 0x0F, 0xA0000 + 0xFFF0},
        {"mode 03h text", 0x03, false, 0x03, 0xB8000 + 160},
        {"mode 03h text, all four planes, from an odd address", 0x03, false, 0x0F, 0xB8000 + 161},
        {"font plane", 0x03, true, 0x04, 0xA0000 + 0x41 * 32},
    };
    std::vector<std::uint8_t> data(10'880);
    // Since 7 is odd, 256 neighbouring bytes all differ, so a byte that lands in the wrong place
    // shows up.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (const AccessSetup& s : setups) {
        // Two machines get the same setup; one is then written in blocks, the other byte by byte.
        Machine bulk, bytes;
        for (Machine* mm : {&bulk, &bytes}) {
            mm->powerOn();
            mm->biosVideo().setVideoMode(s.mode);
            if (s.fontPlaneAccess) Apply(*mm, kFontPlaneAccess);
            // Set last, because the mode set and kFontPlaneAccess load the map mask as well.
            mm->out8(0x3C4, 0x02);
            mm->out8(0x3C5, s.mapMask);
        }
        bulk.writeBlock16(s.address, data.data(), data.size() / 2);
        // Starts beyond the 10,880 bytes of the block, so neither write covers the other. The
        // length is odd, so it is no whole number of words.
        bulk.fill8(s.address + 20'000, 0xC3, 999);
        for (std::size_t i = 0; i < data.size(); ++i) bytes.write8(static_cast<std::uint32_t>(s.address + i), data[i]);
        for (std::uint32_t i = 0; i < 999; ++i) bytes.write8(s.address + 20'000 + i, 0xC3);
        // Compares the planes in full and not just the target range, which also catches stray
        // writes.
        for (int p = 0; p < 4; ++p) {
            for (std::uint32_t o = 0; o < Vga::kPlaneSize; ++o) {
                const auto offset = static_cast<std::uint16_t>(o);
                ASSERT_EQ(bulk.vga().planeByte(p, offset), bytes.vga().planeByte(p, offset))
                    << s.name << ", plane " << p << " offset " << o;
            }
        }
        std::vector<std::uint8_t> read(data.size());
        // The planes are known to be equal here, so a difference would come from the way of
        // reading.
        bulk.readBlock8(s.address, read.data(), read.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            ASSERT_EQ(read[i], bytes.read8(static_cast<std::uint32_t>(s.address + i))) << s.name << ", byte " << i;
        }
    }
}

// --- text display ---------------------------------------------------------------------------

constexpr std::uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kLightGrey = 0xAAAAAA, kYellow = 0xFFFF55;

TEST_F(VgaTest, TextIsDrawnFromTheFontPlane) {
    hideCursor();
    m.write8(0xB8000, 'A');
    // Colour 14 reads palette register 3Eh, DAC entry 62: red and green 42 + 21 = 63, blue 21,
    // which scales to FFFF55h.
    m.write8(0xB8001, 0x1E);  // yellow on blue
    render();
    ASSERT_EQ(frame->width, 720);
    ASSERT_EQ(frame->height, 400);
    // The ROM font packs 16 bytes to a glyph, while the font plane gives each glyph 32; hence the
    // two different factors in this test.
    const auto rom = fonts::RomFont8x16.subspan('A' * 16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 9; ++x) {
            // The ninth dot is background, as 'A' lies outside the characters C0h-DFh that repeat
            // the eighth.
            const bool on = x < 8 && (rom[y] & (0x80 >> x)) != 0;
            ASSERT_EQ(pixel(x, y), on ? kYellow : kBlue) << "ROM glyph, line " << y << " dot " << x;
        }
    }

    Apply(m, kFontPlaneAccess);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(m.read8(0xA0000 + 'A' * 32 + y), rom[y]) << "font plane line " << y;
    // AAh and 55h in turn make a chequerboard, so a shifted dot or a swapped line is noticed.
    for (int y = 0; y < 16; ++y) m.write8(0xA0000 + 'A' * 32 + y, y % 2 == 0 ? 0xAA : 0x55);
    Apply(m, kTextModeAccess);
    // The cell is unchanged, since the glyph writes reached plane 2 and not planes 0 and 1.
    EXPECT_EQ(m.read8(0xB8000), 'A');
    EXPECT_EQ(m.read8(0xB8001), 0x1E);

    render();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool on = ((y % 2 == 0 ? 0xAA : 0x55) & (0x80 >> x)) != 0;
            ASSERT_EQ(pixel(x, y), on ? kYellow : kBlue) << "changed glyph, line " << y << " dot " << x;
        }
    }
}

TEST_F(VgaTest, NinthDotRepeatsTheEighthForLineGraphicsOnly) {
    // BFh with C0h and DFh with E0h stand on either side of the two limits of the repeating range.
    const std::vector<std::uint8_t> characters{0xB1, 0xBF, 0xC0, 0xC4, 0xCD, 0xDB, 0xDF, 0xE0};
    hideCursor();
    for (const bool lineGraphics : {true, false}) {
        // Both values keep blinking on (bit 3); only the line graphics bit, 04h, differs.
        WriteAttribute(m, 0x10, lineGraphics ? 0x0C : 0x08);
        for (std::size_t i = 0; i < characters.size(); ++i) {
            m.write8(static_cast<std::uint32_t>(0xB8000 + 2 * i), characters[i]);
            m.write8(static_cast<std::uint32_t>(0xB8001 + 2 * i), 0x07);
        }
        render();
        for (std::size_t i = 0; i < characters.size(); ++i) {
            const std::uint8_t c = characters[i];
            const bool repeats = lineGraphics && c >= 0xC0 && c <= 0xDF;
            for (int y = 0; y < 16; ++y) {
                // The lowest bit of a ROM byte is the eighth dot, the one that may be repeated.
                const bool eighth = (fonts::RomFont8x16[c * 16 + y] & 1) != 0;
                const int x = static_cast<int>(i) * 9;
                EXPECT_EQ(pixel(x + 7, y), eighth ? kLightGrey : kBlack) << std::hex << int{c} << " line " << y;
                EXPECT_EQ(pixel(x + 8, y), repeats && eighth ? kLightGrey : kBlack)
                    << std::hex << "character " << int{c} << ", line graphics " << lineGraphics << ", line " << y;
            }
        }
    }
}

struct BlinkCase {
    std::int64_t frame;
    bool cursorShown;
    bool blinkingCharacterShown;
};

TEST_F(VgaTest, CursorAndBlinkingFollowTheFrameCount) {
    m.write8(0xB8000, 0xDB);  // full block, blinking light grey on black
    m.write8(0xB8001, 0x87);
    // The cursor goes to the cell beside the block, so the two kinds of blinking can be read
    // separately.
    m.biosVideo().setCursorPosition(0, 1);
    // The frames lie on both sides of each switch. At frame 47, 47 >> 4 = 2 is even, so the cursor
    // shows, while 47 >> 5 = 1 is odd, so the character is hidden.
    const std::vector<BlinkCase> cases{
        {0, true, true},   {15, true, true},   {16, false, true},  {31, false, true}, {32, true, false},
        {47, true, false}, {48, false, false}, {63, false, false}, {64, true, true},
    };
    for (const BlinkCase& c : cases) {
        goToFrame(c.frame);
        render();
        EXPECT_EQ(pixel(4, 8), c.blinkingCharacterShown ? kLightGrey : kBlack) << "frame " << c.frame;
        for (int y = 0; y < 16; ++y) {
            const bool cursorLine = c.cursorShown && (y == 13 || y == 14);  // mode 03h: lines 13-14
            // Cell 1 starts at dot 9 and holds a space, so only the cursor can light a dot there.
            EXPECT_EQ(pixel(9 + 4, y), cursorLine ? kLightGrey : kBlack) << "frame " << c.frame << ", line " << y;
        }
    }
    // Without the blink bit (attribute bit 7 as background intensity) the character stays.
    WriteAttribute(m, 0x10, 0x04);
    goToFrame(40);
    render();
    EXPECT_EQ(pixel(4, 8), kLightGrey);
    EXPECT_EQ(pixel(8, 8), kLightGrey) << "9th dot of a block";
}

TEST_F(VgaTest, TextScreenReportsCellsAndCursor) {
    // Row 3, column 5 is cell 245, two bytes to a cell; the attribute follows the character.
    m.write8(0xB8000 + 2 * (3 * 80 + 5), 'x');
    m.write8(0xB8000 + 2 * (3 * 80 + 5) + 1, 0x4F);
    m.biosVideo().setCursorPosition(24, 79);
    TextScreen screen = m.vga().textScreen();
    EXPECT_EQ(screen.cells[3 * 80 + 5].character, 'x');
    EXPECT_EQ(screen.cells[3 * 80 + 5].attribute, 0x4F);
    // A cell nobody wrote to reports what the mode set left there: a space in light grey on black.
    EXPECT_EQ(screen.cells[0].character, ' ');
    EXPECT_EQ(screen.cells[0].attribute, 0x07);
    EXPECT_EQ(screen.cursorRow, 24);
    EXPECT_EQ(screen.cursorColumn, 79);
    EXPECT_TRUE(screen.cursorVisible);
    m.out8(0x3D4, 0x0A);
    m.out8(0x3D5, 0x20);  // cursor off
    EXPECT_FALSE(m.vga().textScreen().cursorVisible);
}

// --- blanking -----------------------------------------------------------------------------------

bool AllBlack(const RgbFrame& f) {
    // Looks at width * height pixels only, as the buffer may hold older data beyond them.
    for (int i = 0; i < f.width * f.height; ++i) {
        if (f.pixels[i] != 0) return false;
    }
    return true;
}

TEST_F(VgaTest, ScreenOffAndPaletteAccessShowBlack) {
    for (const std::uint8_t mode : {std::uint8_t{0x03}, std::uint8_t{0x13}}) {
        m.biosVideo().setVideoMode(mode);
        if (mode == 0x13) {
            m.fill8(0xA0000, 15, 64'000);
        } else {
            // The low byte DBh is the character and the high byte 0Fh the attribute: 2000 cells of
            // solid white block.
            m.fill16(0xB8000, 0x0FDB, 2000);
        }
        EXPECT_FALSE(AllBlack(render())) << std::hex << int{mode};

        m.out8(0x3C4, 0x01);
        // The register is read first so that only bit 5 changes and the old value can be put back
        // exactly.
        const std::uint8_t clocking = m.in8(0x3C5);
        m.out8(0x3C5, static_cast<std::uint8_t>(clocking | 0x20));  // DisplayOff
        render();
        EXPECT_TRUE(AllBlack(*frame)) << "screen off, mode " << std::hex << int{mode};
        // A blank screen keeps the size of its mode.
        EXPECT_EQ(frame->width, mode == 0x13 ? 320 : 720);
        m.out8(0x3C5, clocking);  // DisplayOn
        EXPECT_FALSE(AllBlack(render())) << "screen on again, mode " << std::hex << int{mode};

        m.in8(0x3DA);
        // An index with bit 5 clear is enough to blank the picture; no data byte follows.
        m.out8(0x3C0, 0x00);  // palette address source off: the CPU owns the palette
        EXPECT_TRUE(AllBlack(render())) << "palette access, mode " << std::hex << int{mode};
        // Needed again: the port now expects data, and 20h would otherwise go into palette
        // register 0.
        m.in8(0x3DA);
        m.out8(0x3C0, 0x20);
        EXPECT_FALSE(AllBlack(render()));
    }
}

// --- mode 13h display ------------------------------------------------------------------------------

TEST_F(VgaTest, GraphicsPixelsPassTheDacAndPelMask) {
    m.biosVideo().setVideoMode(0x13);
    m.out8(0x3C8, 5);
    // Port 3C8h chose entry 5, which takes three writes in the order red, green, blue.
    for (const int v : {63, 32, 1}) m.out8(0x3C9, static_cast<std::uint8_t>(v));
    // The last byte of the visible buffer, 63,999, must appear in the bottom right corner.
    m.write8(0xA0000 + 320 * 199 + 319, 5);
    m.write8(0xA0000 + 320 * 10 + 20, 0x15);
    render();
    ASSERT_EQ(frame->width, 320);
    ASSERT_EQ(frame->height, 200);
    EXPECT_EQ(pixel(319, 199), 0xFF8204u);  // 6-bit values scaled as (v << 2) | (v >> 4)
    EXPECT_EQ(pixel(0, 0), 0u);
    m.out8(0x3C6, 0x0F);
    render();
    EXPECT_EQ(pixel(20, 10), 0xFF8204u) << "PEL mask 0Fh: colour 15h shows entry 5";
    EXPECT_EQ(m.vga().biosMode(), 0x13);
}

// --- registers ------------------------------------------------------------------------------------

struct RegisterCase {
    std::string name;
    std::uint16_t indexPort;
    std::uint8_t index;
    std::uint8_t value;
};

TEST_F(VgaTest, RegistersReadBackAsWritten) {
    const std::vector<RegisterCase> cases{
        {"sequencer reset", 0x3C4, 0x00, 0x01},   {"character map select", 0x3C4, 0x03, 0x05},
        {"set/reset", 0x3CE, 0x00, 0x0A},         {"bit mask", 0x3CE, 0x08, 0x3C},
        {"colour compare", 0x3CE, 0x02, 0x07},    {"CRTC horizontal total", 0x3D4, 0x00, 0x5E},
        {"CRTC offset", 0x3D4, 0x13, 0x50},       {"CRTC line compare", 0x3D4, 0x18, 0x7F},
        {"CRTC cursor start", 0x3D4, 0x0A, 0x0B}, {"CRTC start address low", 0x3D4, 0x0D, 0x50},
    };
    for (const RegisterCase& c : cases) {
        m.out8(c.indexPort, c.index);
        m.out8(static_cast<std::uint16_t>(c.indexPort + 1), c.value);
        // Moves the index to register 0 and back, so the value read belongs to the register
        // selected and is not just the last byte written.
        m.out8(c.indexPort, 0);
        m.out8(c.indexPort, c.index);
        EXPECT_EQ(m.in8(c.indexPort), c.index) << c.name;
        EXPECT_EQ(m.in8(static_cast<std::uint16_t>(c.indexPort + 1)), c.value) << c.name;
    }
    WriteAttribute(m, 0x11, 0x2A);  // overscan
    // WriteAttribute leaves the port expecting an index, so 31h selects register 11h with bit 5
    // kept on, and 3C1h reads its value.
    m.out8(0x3C0, 0x31);
    EXPECT_EQ(m.in8(0x3C1), 0x2A) << "attribute overscan";
    // That index left the port waiting for data, so it is reset before 20h is written as an index.
    m.in8(0x3DA);
    m.out8(0x3C0, 0x20);
    // Port 3DAh is the input status when read and feature control when written; the latter reads
    // back at 3CAh.
    m.out8(0x3DA, 0x03);
    EXPECT_EQ(m.in8(0x3CA), 0x03) << "feature control";
    EXPECT_EQ(m.in8(0x3CC), 0x67) << "miscellaneous output of mode 03h";
}

TEST_F(VgaTest, AttributeFlipFlopIsResetByReadingInputStatus) {
    m.in8(0x3DA);
    m.out8(0x3C0, 0x21);  // index 1
    // Without the reset 22h would be taken as data for palette register 1; the checks below would
    // then find both registers wrong.
    m.in8(0x3DA);         // back to expecting an index
    m.out8(0x3C0, 0x22);  // index 2
    m.out8(0x3C0, 0x3F);  // data
    EXPECT_EQ(m.vga().attribute(0x02), 0x3F);
    EXPECT_EQ(m.vga().attribute(0x01), 0x01) << "palette 1 unchanged";
    EXPECT_TRUE(m.vga().paletteAddressSource());
}

TEST_F(VgaTest, MonoAddressingMovesCrtcAndStatus) {
    // 67h of mode 03h with bit 0 cleared moves the CRTC to 3B4h and 3B5h and the input status to
    // 3BAh; 3DAh then reads as FFh.
    m.out8(0x3C2, 0x66);  // I/O address select clear
    EXPECT_EQ(m.in8(0x3DA), 0xFF);
    m.out8(0x3B4, 0x0E);
    m.out8(0x3B5, 0x12);
    EXPECT_EQ(m.vga().crtc(0x0E), 0x12);
    m.cpu().cli();
    // When the loop ends the clock stands at the poll that saw bit 3, so the status worked out for
    // that time must have it set as well.
    while ((m.in8(0x3BA) & 0x08) == 0) {}
    EXPECT_NE(vga_timing::StatusBits(m.now()) & 0x08, 0) << "the status register answers at 3BAh";
}

}  // namespace
}  // namespace pc
