// Speed of a headless run of the intro, in virtual seconds per host second,
// over its first 60 virtual seconds (start-up, scene 1, the way into
// scene 2), with the FM music and the voice playing:
//  (a) with a sink attached, so that every audio frame is rendered
//      (target >= 100);
//  (b) without a sink: the sound devices keep their state but render
//      nothing (target >= 1,000).
#include <chrono>
#include <cstdio>

#include "host/session.h"
#include "intro/intro.h"
#include "pc/mixer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kVirtualSeconds = 60;

// Takes the mix and keeps a checksum, so that nothing is optimised away.
class CountingSink final : public pc::AudioSink {
public:
    void consume(const std::int16_t* samples, std::size_t frames) override {
        for (std::size_t i = 0; i < frames; ++i) sum_ += static_cast<std::uint64_t>(samples[i] < 0 ? -samples[i] : samples[i]);
        frames_ += frames;
    }
    std::uint64_t frames() const { return frames_; }
    std::uint64_t sum() const { return sum_; }

private:
    std::uint64_t frames_ = 0;
    std::uint64_t sum_ = 0;
};

double Run(pc::AudioSink* sink) {
    host::Session session({"INTRO", &intro::Run}, {.maxSeconds = kVirtualSeconds, .audio = sink});
    const Clock::time_point start = Clock::now();
    const host::SessionResult result = session.run();
    const double host = std::chrono::duration<double>(Clock::now() - start).count();
    return result.endSeconds() / host;
}

}  // namespace

int main() {
    CountingSink sink;
    const double withAudio = Run(&sink);
    std::printf("(a) intro with audio rendered: %.0f virtual s per host s  [target >= 100]  (%llu frames, level %.4f)\n",
                withAudio, static_cast<unsigned long long>(sink.frames()),
                sink.frames() ? static_cast<double>(sink.sum()) / static_cast<double>(sink.frames()) / 32768.0 : 0.0);
    const double withoutAudio = Run(nullptr);
    std::printf("(b) intro without a sink:      %.0f virtual s per host s  [target >= 1000]\n", withoutAudio);
    return 0;
}
