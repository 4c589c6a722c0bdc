// The DOSBox OPL3 emulator as libadplug's CWemuopl has it, run in its OPL2
// mode (the OPL3 bank is never written). Its scratch tables are globals of
// the library: every call into it holds one lock.
#include <adplug/wemuopl.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "pc/opl_core.h"
#include "pc/opl_noise.h"

namespace pc {
namespace {

constexpr float kScale = 1.0f / 32768.0f;
constexpr unsigned kNoiseSeed = 0x0388;
constexpr std::size_t kChunkFrames = 512;

std::mutex& CoreLock() {
    static std::mutex lock;
    return lock;
}

class WoodyEmulator final : public OplEmulator {
public:
    explicit WoodyEmulator(int sampleRate) {
        const std::lock_guard lock(CoreLock());
        const OplNoise::Use use(noise_);
        core_ = std::make_unique<CWemuopl>(sampleRate, true, false);
    }
    ~WoodyEmulator() override {
        const std::lock_guard lock(CoreLock());
        core_.reset();
    }

    void reset() override {
        const std::lock_guard lock(CoreLock());
        const OplNoise::Use use(noise_);
        core_->init();
        noise_.reseed();
    }

    void write(std::uint8_t reg, std::uint8_t value) override {
        const std::lock_guard lock(CoreLock());
        const OplNoise::Use use(noise_);
        core_->write(reg, value);
    }

    void generate(float* out, std::size_t frames) override {
        const std::lock_guard lock(CoreLock());
        const OplNoise::Use use(noise_);
        while (frames > 0) {
            const std::size_t n = std::min(frames, kChunkFrames);
            core_->update(chunk_.data(), static_cast<int>(n));
            if (out != nullptr) {
                for (std::size_t i = 0; i < n; ++i) out[i] += static_cast<float>(chunk_[i]) * kScale;
                out += n;
            }
            frames -= n;
        }
    }

private:
    OplNoise noise_{kNoiseSeed};
    std::unique_ptr<CWemuopl> core_;
    std::array<short, kChunkFrames> chunk_{};
};

}  // namespace

std::unique_ptr<OplEmulator> MakeWoodyEmulator(int sampleRate) { return std::make_unique<WoodyEmulator>(sampleRate); }

}  // namespace pc
