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
            // Left and right: in the OPL2 mode both carry every channel, a
            // few cycles apart.
            if (out != nullptr) out[i] += static_cast<float>(sample[0] + sample[1]) * (0.5f * kScale);
        }
    }

private:
    int sampleRate_;
    opl3_chip chip_{};
};

}  // namespace

std::unique_ptr<OplEmulator> MakeNukedEmulator(int sampleRate) { return std::make_unique<NukedEmulator>(sampleRate); }

}  // namespace pc
