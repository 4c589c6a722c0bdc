// Speed of the whole intro with its audio written to a WAV file, on each FM
// core, in virtual seconds per host second: the run to its closing (Escape
// at 100 s), and the same core rendering the same register writes alone,
// at the same times and rate, which is the most the run could reach. Target:
// the run at 95 % of its core's own rate or more.
//
//   build/bin/sound_bench [ROUNDS] [CORE...]     (5 rounds of all three cores)
//
// Each round runs the intro and then its core alone, one core after the
// other; the figures are the medians over the rounds (the ratio the median
// of each round's own), as a shared machine's load comes and goes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/capture/audio_file_writer.h"
#include "host/run/session.h"
#include "intro/intro.h"
#include "pc/mixer.h"
#include "pc/opl.h"
#include "pc/opl_core.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kEscape = 0x01;
constexpr double kEscapeSeconds = 100.0;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct IntroRun {
    double virtualSeconds = 0;
    double hostSeconds = 0;
    std::vector<pc::OplWrite> writes;
};

IntroRun RunIntro(pc::OplCore core, const std::filesystem::path& wav) {
    host::AudioFileWriter writer(wav, host::AudioFormat::Wav);
    host::Session session({"INTRO", &intro::Run},
                          {.keys = {{kEscapeSeconds, kEscape}},
                           .maxSeconds = 200,
                           .oplCore = std::string(pc::OplCoreName(core)),
                           .captureOpl = true,
                           .audio = &writer});
    const Clock::time_point start = Clock::now();
    const host::SessionResult result = session.run();
    writer.close();
    IntroRun run{result.endSeconds(), SecondsSince(start), {}};
    const auto writes = session.machine().opl()->capturedWrites();
    run.writes.assign(writes.begin(), writes.end());
    return run;
}

// The writes replayed on a core of their own, each on its frame; the
// chunks' first samples are summed into `checksum` so that nothing is
// optimised away.
double ReplayAlone(pc::OplCore core, const std::vector<pc::OplWrite>& writes, double virtualSeconds, double& checksum) {
    const auto chip = pc::MakeOplEmulator(core, pc::Mixer::kSampleRate);
    std::vector<float> buffer(4096);
    std::int64_t frame = 0;
    double sum = 0;
    const auto runTo = [&](std::int64_t target) {
        while (frame < target) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(target - frame, 512));
            std::fill_n(buffer.begin(), n, 0.0f);
            chip->generate(buffer.data(), n);
            sum += buffer[0];
            frame += static_cast<std::int64_t>(n);
        }
    };
    const Clock::time_point start = Clock::now();
    for (const pc::OplWrite& w : writes) {
        runTo(pc::Mixer::frameAt(w.time));
        chip->write(w.reg, w.value);
    }
    runTo(pc::Mixer::frameAt(static_cast<pc::Nanoseconds>(virtualSeconds * 1e9)));
    const double host = SecondsSince(start);
    checksum = sum;
    return virtualSeconds / host;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct CoreFigures {
    pc::OplCore core;
    std::vector<double> intro, alone, ratio;
    IntroRun last;
    double checksum = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::vector<CoreFigures> cores;
    for (int i = 1; i < argc; ++i) {
        if (const std::optional<pc::OplCore> core = pc::OplCoreNamed(argv[i])) {
            cores.push_back({*core, {}, {}, {}, {}, 0});
        } else if (std::atoi(argv[i]) > 0) {
            rounds = std::atoi(argv[i]);
        } else {
            std::fprintf(stderr, "usage: sound_bench [ROUNDS] [nuked|woody|mame...]\n");
            return 2;
        }
    }
    if (cores.empty()) {
        for (pc::OplCore core : {pc::OplCore::Nuked, pc::OplCore::Woody, pc::OplCore::Mame}) {
            cores.push_back({core, {}, {}, {}, {}, 0});
        }
    }
    const std::filesystem::path wav = std::filesystem::temp_directory_path() / "sound_bench.wav";
    for (int round = 0; round < rounds; ++round) {
        for (CoreFigures& figures : cores) {
            figures.last = RunIntro(figures.core, wav);
            const double intro = figures.last.virtualSeconds / figures.last.hostSeconds;
            const double alone =
                ReplayAlone(figures.core, figures.last.writes, figures.last.virtualSeconds, figures.checksum);
            figures.intro.push_back(intro);
            figures.alone.push_back(alone);
            figures.ratio.push_back(intro / alone);
        }
    }
    std::filesystem::remove(wav);
    std::printf("whole intro with --wav (Escape at %.0f s), virtual s per host s, medians of %d rounds\n",
                kEscapeSeconds, rounds);
    std::printf("%-6s %10s %14s %8s %16s\n", "core", "intro", "core alone", "ratio", "ratio range");
    for (const CoreFigures& f : cores) {
        const auto [least, most] = std::minmax_element(f.ratio.begin(), f.ratio.end());
        std::printf(
            "%-6s %10.1f %14.1f %7.0f %% %6.0f-%.0f %%  [target >= 95 %%]  (%.1f virtual s, %zu writes, "
            "checksum %.4f)\n",
            std::string(pc::OplCoreName(f.core)).c_str(), Median(f.intro), Median(f.alone), 100.0 * Median(f.ratio),
            100.0 * *least, 100.0 * *most, f.last.virtualSeconds, f.last.writes.size(), f.checksum);
    }
    return 0;
}
