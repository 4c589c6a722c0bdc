// Speed of the whole intro with its audio written to a WAV file, on each FM
// core, in virtual seconds per host second: the run to its closing (Escape
// at 100 s), and the same core rendering the same register writes alone,
// at the same times and rate, which is the most the run could reach. Target:
// the run at 95 % of its core's own rate or more.
#include <chrono>
#include <cstdio>
#include <filesystem>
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

}  // namespace

int main() {
    const std::filesystem::path wav = std::filesystem::temp_directory_path() / "sound_bench.wav";
    std::printf("whole intro with --wav (Escape at %.0f s), virtual s per host s\n", kEscapeSeconds);
    std::printf("%-6s %10s %14s %8s\n", "core", "intro", "core alone", "ratio");
    for (pc::OplCore core : {pc::OplCore::Nuked, pc::OplCore::Woody, pc::OplCore::Mame}) {
        const IntroRun run = RunIntro(core, wav);
        const double intro = run.virtualSeconds / run.hostSeconds;
        double checksum = 0;
        const double alone = ReplayAlone(core, run.writes, run.virtualSeconds, checksum);
        std::printf("%-6s %10.1f %14.1f %7.0f %%  [target >= 95 %%]  (%.1f virtual s, %zu writes, checksum %.4f)\n",
                    std::string(pc::OplCoreName(core)).c_str(), intro, alone, 100.0 * intro / alone, run.virtualSeconds,
                    run.writes.size(), checksum);
    }
    std::filesystem::remove(wav);
    return 0;
}
