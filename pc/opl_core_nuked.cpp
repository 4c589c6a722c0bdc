// Nuked OPL3, driven through its own register calls rather than libadplug's
// CNemuopl, whose write buffer spaces writes two samples apart and so moves
// them off their time. All its state is in its chip record.
#include <array>

#include "pc/opl_core.h"

extern "C" {
#include <adplug/nukedopl.h>
}

namespace pc {
namespace {

constexpr float kScale = 1.0f / 32768.0f;

class NukedEmulator final : public OplEmulator {
public:
    explicit NukedEmulator(int sampleRate) : sampleRate_(sampleRate) { reset(); }

    void reset() override { OPL3_Reset(&chip_, static_cast<Bit32u>(sampleRate_)); }
    void write(std::uint8_t reg, std::uint8_t value) override { OPL3_WriteReg(&chip_, reg, value); }

    void generate(float* out, std::size_t frames) override {
        std::array<Bit16s, 2> sample{};
        for (std::size_t i = 0; i < frames; ++i) {
            OPL3_Generate(&chip_, sample.data());
            // The OPL2 has one output, with all nine channels on the same
            // sample. In the OPL2 mode this core's right output is that one:
            // its left one carries channels 0-5 a sample earlier than 6-8.
            if (out != nullptr) out[i] += static_cast<float>(sample[1]) * kScale;
        }
    }

    bool sameHoweverCut() const override { return true; }  // sample by sample

    // Every operator stands still and puts out 0: not keyed, its envelope
    // held at full attenuation (released, or the attack it was cleared to
    // with an attack rate of 0), its phase not moving (frequency 0, so no
    // vibrato either), its last two outputs 0 (so no feedback), and no
    // rhythm mode with its noise-driven phases. Only a write changes that.
    bool silentUntilWritten() const override {
        if ((chip_.rhy & kRhythmMode) != 0) return false;
        for (const opl3_slot& slot : chip_.slot) {
            const bool held = slot.eg_gen == kReleasePhase || (slot.eg_gen == kAttackPhase && slot.reg_ar == 0);
            if (slot.key != 0 || slot.eg_rout != kFullAttenuation || !held) return false;
            if (slot.out != 0 || slot.prout != 0 || slot.channel->f_num != 0) return false;
        }
        return true;
    }

private:
    static constexpr Bit16s kFullAttenuation = 0x1FF;
    static constexpr Bit8u kRhythmMode = 0x20;
    // The core's envelope phases: attack, decay, sustain, release.
    static constexpr Bit8u kAttackPhase = 0;
    static constexpr Bit8u kReleasePhase = 3;

    int sampleRate_;
    opl3_chip chip_{};
};

}  // namespace

std::unique_ptr<OplEmulator> MakeNukedEmulator(int sampleRate) { return std::make_unique<NukedEmulator>(sampleRate); }

}  // namespace pc
