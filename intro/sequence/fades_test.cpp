/*
 * Runs UploadDac on an emulated machine, once for each value of cpuIs286, and checks when it
 * writes, by which kind of port access, and what the DAC then holds. DacWrites notes the port
 * traffic during the call; the test compares the notes with the retrace times and reads the
 * colours back from the VGA.
 */
#include "intro/sequence/fades.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "intro/intro.h"
#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/port_bus.h"
#include "pc/vga.h"
#include "pc/vga_timing.h"

namespace intro {
namespace {

// The DAC index write and the colour bytes after it.
struct DacWrites final : pc::PortObserver {
    // Stays negative if no index write comes, which makes sinceNext negative and fails the test.
    pc::Nanoseconds indexTime = -1;
    bool interruptsOffAtIndex = false;
    std::vector<pc::PortAccessKind> dataKinds;
    // Must be set before the observer is attached, since an index write dereferences it.
    pc::Machine* machine = nullptr;

    void onPortAccess(const pc::PortAccess& access) override {
        if (access.port == 0x3C8 && access.kind == pc::PortAccessKind::Out) {
            indexTime = access.time;
            interruptsOffAtIndex = !machine->cpu().interruptsEnabled();
        }
        if (access.port == 0x3C9) dataKinds.push_back(access.kind);
    }
};

// Called while a retrace is already on, the upload waits for the start of the
// next one; interrupts are off from the wait on and back on afterwards.
TEST(IntroFades, UploadDacStartsAtTheNextRetraceWithInterruptsOffInEitherOutputForm) {
    const std::array<std::uint8_t, 6> colours = {1, 2, 3, 40, 50, 60};
    for (const std::uint8_t cpuIs286 : {std::uint8_t{1}, std::uint8_t{0}}) {
        pc::Machine machine;
        machine.powerOn();
        machine.biosVideo().setVideoMode(0x13);
        auto intro = std::make_unique<Intro>(machine);
        // Set by hand, not through CheckProcessor, so both output forms run on the same kind of
        // machine.
        intro->sequence.palette.cpuIs286 = cpuIs286;
        DacWrites writes;
        writes.machine = &machine;
        pc::Attachment attached = machine.attachPortObserver(writes);

        constexpr std::uint64_t kRetrace = 5;
        machine.advanceTo(pc::vga_timing::RetraceStart(kRetrace) + 10'000);  // 10 us into retrace 5
        // The case needs a retrace in progress: an upload that accepted this one would write too
        // early and give a negative sinceNext.
        ASSERT_NE(pc::vga_timing::StatusBits(machine.now()) & pc::vga_timing::kStatusVerticalRetrace, 0);
        // Interrupts must be on beforehand, or finding them off at the index write would prove
        // nothing.
        machine.cpu().sti();
        UploadDac(*intro, colours.data(), 7, 2);
        attached.detach();

        const pc::Nanoseconds sinceNext = writes.indexTime - pc::vga_timing::RetraceStart(kRetrace + 1);
        EXPECT_GE(sinceNext, 0) << "cpuIs286 " << int{cpuIs286};
        EXPECT_LE(sinceNext, 2 * machine.profile().portAccessNs) << "cpuIs286 " << int{cpuIs286};
        EXPECT_TRUE(writes.interruptsOffAtIndex) << "cpuIs286 " << int{cpuIs286};
        EXPECT_TRUE(machine.cpu().interruptsEnabled()) << "cpuIs286 " << int{cpuIs286};
        const pc::PortAccessKind want = cpuIs286 ? pc::PortAccessKind::OutBlock : pc::PortAccessKind::Out;
        EXPECT_EQ(writes.dataKinds.size(), 6u) << "cpuIs286 " << int{cpuIs286};
        EXPECT_TRUE(std::all_of(writes.dataKinds.begin(), writes.dataKinds.end(),
                                [want](pc::PortAccessKind kind) { return kind == want; }))
            << "cpuIs286 " << int{cpuIs286};
        const std::array<std::uint8_t, 768> dac = machine.vga().dac();
        // Each DAC entry takes three bytes, so index 7 begins at byte 21 and the two colours fill
        // bytes 21 to 26.
        EXPECT_TRUE(std::equal(colours.begin(), colours.end(), dac.begin() + 7 * 3)) << "cpuIs286 " << int{cpuIs286};
    }
}

}  // namespace
}  // namespace intro
