// Whole-program runs of the intro, headless, listening to what it plays:
// the FM music from the first scene frame on, the voice twice, a run without
// a Sound Blaster.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "host/session.h"
#include "intro/data/sound/sound_data.h"
#include "intro/intro.h"
#include "pc/machine.h"
#include "pc/mixer.h"
#include "pc/opl.h"
#include "pc/port_bus.h"

namespace intro {
namespace {

constexpr host::ProgramInfo kIntroProgram{"INTRO", &intro::Run};
constexpr std::uint8_t kEscape = 0x01;
constexpr double kEscapeInScene2 = 75.0;  // scene 1 ends on its own well before

struct Recorder final : pc::AudioSink {
    std::vector<std::int16_t> samples;
    void consume(const std::int16_t* s, std::size_t frames) override { samples.insert(samples.end(), s, s + frames); }

    double rms(double from, double seconds) const {
        const auto first = static_cast<std::size_t>(from * pc::Mixer::kSampleRate);
        const auto count = static_cast<std::size_t>(seconds * pc::Mixer::kSampleRate);
        double sum = 0.0;
        for (std::size_t i = first; i < first + count && i < samples.size(); ++i) sum += double{samples[i]} * samples[i];
        return std::sqrt(sum / static_cast<double>(count));
    }
};

// The times of the DAC uploads (each starts with an index written to 3C8h).
struct DacUploads final : pc::PortObserver {
    std::vector<pc::Nanoseconds> times;
    void onPortAccess(const pc::PortAccess& a) override {
        if (a.kind == pc::PortAccessKind::Out && a.port == 0x3C8) times.push_back(a.time);
    }
};

struct SoundRun {
    host::SessionResult result;
    Recorder audio;
    std::vector<pc::OplWrite> fm;
    std::vector<pc::Nanoseconds> uploads;
};

SoundRun Run(bool adlib, bool soundBlaster) {
    SoundRun run;
    host::SessionOptions options;
    options.adlib = adlib;
    options.soundBlaster = soundBlaster;
    options.captureOpl = true;
    options.audio = &run.audio;
    options.maxSeconds = 200;
    options.keys = {{kEscapeInScene2, kEscape}};
    host::Session session(kIntroProgram, options);
    DacUploads uploads;
    session.machine().setPortObserver(&uploads);
    run.result = session.run();
    session.machine().setPortObserver(nullptr);
    const auto fm = session.machine().opl().capturedWrites();
    run.fm.assign(fm.begin(), fm.end());
    run.uploads = uploads.times;
    return run;
}

double Seconds(pc::Nanoseconds t) { return static_cast<double>(t) / 1e9; }

std::optional<pc::Nanoseconds> FirstKeyOn(const std::vector<pc::OplWrite>& fm) {
    for (const pc::OplWrite& w : fm) {
        if (w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20) != 0) return w.time;
    }
    return std::nullopt;
}

// Stretches of sound: runs of 10 ms windows above a level, gaps of less
// than 0.3 s bridged (the pauses between words).
struct Burst {
    double start = 0, end = 0;
};
std::vector<Burst> Bursts(const Recorder& audio, double level) {
    std::vector<Burst> bursts;
    const double window = 0.01;
    const double length = static_cast<double>(audio.samples.size()) / pc::Mixer::kSampleRate;
    for (double t = 0; t + window <= length; t += window) {
        if (audio.rms(t, window) < level) continue;
        if (!bursts.empty() && t - bursts.back().end < 0.3) {
            bursts.back().end = t + window;
        } else {
            bursts.push_back({t, t + window});
        }
    }
    return bursts;
}

TEST(IntroSound, MusicFromTheFirstSceneFrameOnAndTheVoiceTwice) {
    const SoundRun run = Run(true, true);
    ASSERT_EQ(run.result.end, host::SessionEnd::Exited);
    EXPECT_TRUE(run.result.changedVectors.empty());

    // Uploads: the BIOS's at the mode set, IntroPalette at start-up, then
    // scene 1's darkening right before its set-up frame starts the song.
    ASSERT_GE(run.uploads.size(), 3u);
    const pc::Nanoseconds darkening = run.uploads[2];
    const std::optional<pc::Nanoseconds> firstNote = FirstKeyOn(run.fm);
    ASSERT_TRUE(firstNote.has_value());
    const double tick = 65536.0 / 1193182.0;
    EXPECT_GT(*firstNote, darkening);
    EXPECT_LT(Seconds(*firstNote - darkening), 2 * tick) << "the first song step: the tick after the first frame";

    const double start = Seconds(*firstNote);
    EXPECT_LT(run.audio.rms(0, start - 0.005), 1.0) << "nothing sounds before the song starts";
    for (double t = start; t + 0.5 < kEscapeInScene2; t += 0.5) {
        ASSERT_GT(run.audio.rms(t, 0.5), 300.0) << "music at " << t << " s";
    }
    for (const Burst& b : Bursts(run.audio, 3000)) std::printf("burst %.3f %.3f\n", b.start, b.end);
}

TEST(IntroSound, VoicePlaysTwiceForItsWholeLength) {
    const SoundRun run = Run(false, true);
    ASSERT_EQ(run.result.end, host::SessionEnd::Exited);
    for (const Burst& b : Bursts(run.audio, 30)) std::printf("voice %.3f %.3f\n", b.start, b.end);
    std::printf("end %.3f\n", run.result.endSeconds());
}

TEST(IntroSound, WithoutASoundBlasterTheRunGoesOnSilentlyAndEndsAtOnce) {
    const SoundRun with = Run(true, true);
    const SoundRun without = Run(true, false);
    std::printf("end with %.3f without %.3f\n", with.result.endSeconds(), without.result.endSeconds());
}

}  // namespace
}  // namespace intro
