// The emulator cores the FM chip can run on, all from libadplug, behind one
// interface: cleared, written register by register, run sample by sample at
// the mixer's rate.
//
//  name   core                                  accuracy          its own output, one full-level channel
//  nuked  Nuked OPL3 in its OPL2 mode           cycle-exact       +-4,085 of +-32,768: 8 channels clean
//  woody  the DOSBox OPL3 emulator (CWemuopl)   close             +-4,096 of +-32,768: 8 channels clean
//  mame   the MAME YM3812 model of 2000         rough, brighter   +-8,192 of +-32,768: 4 channels at its limit
//
// Every core renders in the chip's own full scale: +-1 is the +-32,768 of
// the YM3812's output, which eight full-level channels together nearly
// reach. A core whose own output runs at another level is scaled to it (the
// MAME model's channel is twice the chip's, so it saturates from four
// full-level channels on, at half the chip's full scale).
//
// The MAME and DOSBox cores keep part of their working state in globals of
// the library: each serialises its calls behind a lock of its own, so that
// machines on several threads can run them side by side. Their rhythm noise
// comes from a generator of each chip's own (pc/opl_noise.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace pc {

enum class OplCore {
    Nuked,  // the default
    Woody,
    Mame,  // the fast one
};

// "nuked", "woody" or "mame".
std::optional<OplCore> OplCoreNamed(std::string_view name);
std::string_view OplCoreName(OplCore core);

class OplEmulator {
public:
    virtual ~OplEmulator() = default;
    virtual void reset() = 0;  // the chip as after power-on: every register 0
    virtual void write(std::uint8_t reg, std::uint8_t value) = 0;
    // Runs the chip `frames` samples on and ADDs them into out in the chip's
    // full scale; out may be null: the chip runs on unheard.
    virtual void generate(float* out, std::size_t frames) = 0;
    // True when every sample from now on is 0 until the next write (every
    // operator released to full attenuation), so that the caller may leave
    // the chip idle and run it through those samples unheard before that
    // write. A core that cannot tell says false.
    virtual bool silentUntilWritten() const { return false; }
    // True when frames run in one generate() call come out the same, and
    // leave the chip in the same state, as when run in any number of calls;
    // the caller may then join its calls. A core that works on blocks of
    // its own from where each call starts says false.
    virtual bool sameHoweverCut() const { return false; }
};

std::unique_ptr<OplEmulator> MakeOplEmulator(OplCore core, int sampleRate);

}  // namespace pc
