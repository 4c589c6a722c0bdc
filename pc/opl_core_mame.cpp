// The MAME YM3812 model (fmopl) in libadplug, driven directly as one chip.
//
// The model keeps its working state in globals of the library: the tables
// and, for the chip it last ran, its channel pointers and LFO settings,
// which it reloads only when it runs another chip than last time. Every call
// into it holds one lock, and before each run a chip of no use of its own
// runs for no samples, so that the chip's current LFO depths (register BDh)
// are loaded every time, whichever chip ran before.
#include <algorithm>
#include <array>
#include <mutex>
#include <new>

#include "pc/opl_core.h"
#include "pc/opl_noise.h"

extern "C" {
#include <adplug/fmopl.h>
}

namespace pc {
namespace {

constexpr int kChipClockHz = 3'579'545;
// The model's channel is twice the chip's: +-8,191 at full level.
constexpr float kScale = 1.0f / 65536.0f;
constexpr unsigned kNoiseSeed = 0x0388;
constexpr std::size_t kChunkFrames = 512;

std::mutex& CoreLock() {
    static std::mutex lock;
    return lock;
}

// Created on first use, under the lock, and kept for the process's life.
FM_OPL* Reloader(int sampleRate) {
    static FM_OPL* const chip = OPLCreate(OPL_TYPE_YM3812, kChipClockHz, sampleRate);
    return chip;
}

class MameEmulator final : public OplEmulator {
public:
    explicit MameEmulator(int sampleRate) : sampleRate_(sampleRate) {
        const std::lock_guard lock(CoreLock());
        chip_ = OPLCreate(OPL_TYPE_YM3812, kChipClockHz, sampleRate);
        if (chip_ == nullptr) throw std::bad_alloc();
    }
    ~MameEmulator() override {
        const std::lock_guard lock(CoreLock());
        OPLDestroy(chip_);
    }
    MameEmulator(const MameEmulator&) = delete;
    MameEmulator& operator=(const MameEmulator&) = delete;

    void reset() override {
        const std::lock_guard lock(CoreLock());
        const OplNoise::Use use(noise_);
        OPLResetChip(chip_);
        noise_.reseed();
    }

    void write(std::uint8_t reg, std::uint8_t value) override {
        const std::lock_guard lock(CoreLock());
        const OplNoise::Use use(noise_);
        OPLWrite(chip_, 0, reg);
        OPLWrite(chip_, 1, value);
    }

    void generate(float* out, std::size_t frames) override {
        const std::lock_guard lock(CoreLock());
        const OplNoise::Use use(noise_);
        YM3812UpdateOne(Reloader(sampleRate_), chunk_.data(), 0);
        while (frames > 0) {
            const std::size_t n = std::min(frames, kChunkFrames);
            YM3812UpdateOne(chip_, chunk_.data(), static_cast<int>(n));
            if (out != nullptr) {
                for (std::size_t i = 0; i < n; ++i) out[i] += static_cast<float>(chunk_[i]) * kScale;
                out += n;
            }
            frames -= n;
        }
    }

    // The model keeps its LFO counters in the chip between calls and runs
    // each sample alone.
    bool sameHoweverCut() const override { return true; }

private:
    int sampleRate_;
    FM_OPL* chip_ = nullptr;
    OplNoise noise_{kNoiseSeed};
    std::array<INT16, kChunkFrames> chunk_{};
};

}  // namespace

std::unique_ptr<OplEmulator> MakeMameEmulator(int sampleRate) { return std::make_unique<MameEmulator>(sampleRate); }

}  // namespace pc
