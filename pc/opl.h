// YM3812 (OPL2) FM chip of an AdLib-compatible card, emulated by one of
// libadplug's chip cores (pc/opl_core.h; Nuked OPL3 unless chosen otherwise).
//
//  port  dir  register
//  388h  W    address latch: the register the next data write goes to
//  388h  R    status: bit 7 IRQ (a flag below is set), bit 6 timer 1 expired,
//             bit 5 timer 2 expired, bits 4-0 read 06h as on a YM3812
//  389h  W    data: written to the latched register
//  389h  R    not decoded (FFh)
//
//  reg       what this layer does besides handing it to the core
//  01h       bit 5 wave-select enable: while clear, E0h-F5h have no effect
//  02h, 03h  timer 1 (80 us units) and timer 2 (320 us units) preset
//  04h       bit 7 resets the timer flags; else bits 6/5 mask timer 1/2,
//            bits 0/1 start timer 1/2
//  E0h-F5h   wave select, kept here and given to the core only while
//            01h bit 5 is set (0 while it is clear), so that the OPL3 cores,
//            which know no such bit, sound like the YM3812
//
// Present only when the profile has an AdLib; otherwise nothing claims the
// ports. Audio is rendered at the mixer's rate up to "now" before each
// register write takes effect. Every data write can be kept with its time
// for a capture of the register stream.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "pc/machine_part.h"
#include "pc/mixer.h"
#include "pc/opl_core.h"
#include "pc/port_bus.h"
#include "pc/render_ahead.h"
#include "pc/types.h"

namespace pc {

class Machine;

constexpr std::uint16_t kOplAddressPort = 0x388;
constexpr std::uint16_t kOplDataPort = 0x389;

// One register write as the program made it, at its virtual time.
struct OplWrite {
    Nanoseconds time = 0;
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
};

class Opl final : public MachinePart, public PortDevice, public AudioSource {
public:
    explicit Opl(Machine& machine);
    ~Opl() override;
    Opl(const Opl&) = delete;
    Opl& operator=(const Opl&) = delete;

    // Chip cleared, ports claimed and source added to the mixer when the
    // profile has an AdLib.
    void powerOn() override;

    // A core by name (see OplCoreNamed); false for any other name. A new
    // core starts from a cleared chip, so choose it before power-on.
    bool setCore(std::string_view name);
    OplCore core() const { return coreKind_; }

    void setCaptureEnabled(bool enabled);
    std::span<const OplWrite> capturedWrites() const { return captured_; }

    // The value last written to a register (E0h-F5h as written, whatever 01h says).
    std::uint8_t registerValue(std::uint8_t reg) const { return registers_[reg]; }

    std::uint8_t readPort(std::uint16_t port) override;
    void writePort(std::uint16_t port, std::uint8_t value) override;

    void render(std::int64_t firstFrame, float* out, std::size_t frames) override;
    void discardUntil(std::int64_t frame) override;
    // The core runs on a thread of its own for a sink that takes late samples.
    bool rendersAhead() const override { return true; }
    void renderAhead(std::int64_t firstFrame, std::size_t frames) override;
    std::int64_t readyAhead() override;
    void collectAhead(std::int64_t firstFrame, float* out, std::size_t frames) override;
    void awaitAhead(std::int64_t frame) override;

private:
    struct Timer {
        Nanoseconds unitNs = 0;
        std::uint8_t preset = 0;
        bool running = false;
        bool masked = false;
        bool flag = false;
        Nanoseconds start = 0;      // when it was started
        Nanoseconds countFrom = 0;  // overflows after this time set the flag
    };

    void makeCore();
    void resetChip();
    void writeRegister(std::uint8_t reg, std::uint8_t value);
    void applyToCore(std::uint8_t reg, std::uint8_t value);
    void applyWaveSelects();
    void writeTimerControl(std::uint8_t value);
    void latchTimerFlag(Timer& timer, Nanoseconds now);
    std::uint8_t status();
    // Runs the core through frames firstFrame .. + frames - 1 into out.
    void produce(std::int64_t firstFrame, float* out, std::size_t frames);
    // The core `frames` samples on, or owed them while it is silent.
    void runCore(float* out, std::size_t frames);
    // A register write to the core, the owed samples run first.
    void writeCore(std::uint8_t reg, std::uint8_t value);
    // Back from the thread: every queued write and frame done, the core ours.
    void stopRenderingAhead();

    Machine& machine_;
    OplCore coreKind_ = OplCore::Nuked;
    std::unique_ptr<OplEmulator> core_;
    std::uint8_t address_ = 0;
    std::array<std::uint8_t, 256> registers_{};
    std::array<Timer, 2> timers_{};
    std::int64_t nextFrame_ = 0;  // first frame the core has not produced yet
    // While the core is silent until written, it is not run: the samples it
    // owes are run unheard before its next write, so its state stays exact.
    bool coreSilent_ = false;
    std::uint64_t owedFrames_ = 0;
    std::unique_ptr<RenderAhead> ahead_;
    bool renderingAhead_ = false;  // the core belongs to ahead_'s thread

    bool capturing_ = false;
    std::vector<OplWrite> captured_;
    PortClaim ports_;
    MixerInput mixerInput_;
};

}  // namespace pc
