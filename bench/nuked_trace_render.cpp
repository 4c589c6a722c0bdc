// An independent render of a run's FM music: the register writes of its
// trace (--trace) played into libadplug's Nuked OPL3 directly, as a YM3812
// on its DAC would sound them, compared sample by sample with the run's
// music-only WAV (--no-sb --wav).
//
//   build/bin/intro --headless --no-sb --max-seconds 60 --wav music.wav --trace music.trace
//   build/bin/nuked_trace_render music.trace music.wav
//
// Each data write lands before the frame its time falls in; the YM3812's
// wave-select gate (register 01h bit 5: E0h-F5h count only while it is set)
// and its timer registers (02h-04h, no sound) are kept here as the chip
// keeps them. The mono sample is taken from each of Nuked's outputs and from
// their average, at lags -2 to 2, at the mix's FM level: the figures show
// which output has all nine channels on the run's samples. Exit status 0
// when the right output at lag 0 is within 1 LSB of the WAV everywhere.
#include <sndfile.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/mixer.h"

extern "C" {
#include <adplug/nukedopl.h>
}

namespace {

struct Write {
    std::int64_t frame;
    int reg, value;
};

std::vector<Write> ReadTrace(const char* path) {
    std::ifstream in(path);
    std::vector<Write> writes;
    std::string line;
    int address = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long long ns = 0;
        std::string kind, port, value;
        if (!(fields >> ns >> kind >> port >> value) || kind != "out") continue;
        if (port == "0388") address = std::stoi(value, nullptr, 16);
        if (port != "0389") continue;
        // The frame that the time falls in: floor(t x rate / 10^9).
        const std::int64_t frame =
            ns / 1'000'000'000 * pc::Mixer::kSampleRate + ns % 1'000'000'000 * pc::Mixer::kSampleRate / 1'000'000'000;
        writes.push_back({frame, address, std::stoi(value, nullptr, 16)});
    }
    return writes;
}

std::vector<std::int16_t> ReadWav(const char* path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr || info.channels != 1) {
        std::fprintf(stderr, "%s: not a mono sound file\n", path);
        std::exit(2);
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames));
    sf_read_short(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// Nuked's left and right outputs for every frame of the run.
void Render(const std::vector<Write>& writes, std::size_t frames, std::vector<int>& left, std::vector<int>& right) {
    static opl3_chip chip;
    OPL3_Reset(&chip, pc::Mixer::kSampleRate);
    std::array<int, 256> registers{};
    const auto waveSelectsOn = [&] { return (registers[0x01] & 0x20) != 0; };
    std::size_t next = 0;
    left.resize(frames);
    right.resize(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (; next < writes.size() && writes[next].frame <= static_cast<std::int64_t>(frame); ++next) {
            const Write& w = writes[next];
            const bool wasOn = waveSelectsOn();
            registers[w.reg] = w.value;
            if (w.reg >= 0x02 && w.reg <= 0x04) continue;
            const bool waveSelect = w.reg >= 0xE0 && w.reg <= 0xF5;
            if (waveSelect && !wasOn) continue;
            OPL3_WriteReg(&chip, static_cast<Bit16u>(w.reg), static_cast<Bit8u>(w.value));
            if (w.reg == 0x01 && wasOn != waveSelectsOn()) {
                for (int reg = 0xE0; reg <= 0xF5; ++reg) {
                    OPL3_WriteReg(&chip, static_cast<Bit16u>(reg),
                                  static_cast<Bit8u>(waveSelectsOn() ? registers[reg] : 0));
                }
            }
        }
        Bit16s sample[2];
        OPL3_Generate(&chip, sample);
        left[frame] = sample[0];
        right[frame] = sample[1];
    }
}

// The chip's output as the mix writes it: at the FM level, through the soft
// limit, rounded to 16 bits.
int Mixed(double chipSample) {
    const float x = pc::SoftLimit(pc::kFmGain * static_cast<float>(chipSample / 32768.0));
    return static_cast<int>(std::nearbyint(x * 32767.0f));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: nuked_trace_render RUN.trace MUSIC.wav\n");
        return 2;
    }
    const std::vector<Write> writes = ReadTrace(argv[1]);
    const std::vector<std::int16_t> wav = ReadWav(argv[2]);
    std::vector<int> left, right;
    Render(writes, wav.size() + 2, left, right);
    std::printf("%zu FM writes, %zu samples (%.1f s)\n", writes.size(), wav.size(),
                static_cast<double>(wav.size()) / pc::Mixer::kSampleRate);
    bool rightMatches = false;
    for (const char* output : {"right", "left", "(L+R)/2"}) {
        for (int lag = -2; lag <= 2; ++lag) {
            int worst = 0;
            std::size_t off = 0;
            for (std::size_t n = 2; n < wav.size(); ++n) {
                const std::size_t at = n - static_cast<std::size_t>(-lag + 2) + 2;
                const double chip = output[0] == 'r' ? right[at]
                    : output[0] == 'l'               ? left[at]
                                                     : (left[at] + right[at]) / 2.0;
                const int difference = std::abs(Mixed(chip) - wav[n]);
                worst = std::max(worst, difference);
                off += difference > 1;
            }
            std::printf("%-8s lag %+d: largest difference %5d LSB, %zu samples off by more than 1\n", output, lag,
                        worst, off);
            if (output[0] == 'r' && lag == 0) rightMatches = worst <= 1;
        }
    }
    std::printf("%s\n",
                rightMatches ? "the right output at lag 0 is the run's music within 1 LSB"
                             : "the right output at lag 0 is NOT the run's music");
    return rightMatches ? 0 : 1;
}
