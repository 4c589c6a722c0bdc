// Speed of the whole intro, headless, to its closing (Escape at 100 s), in
// virtual seconds per host second, on every machine profile: without a sink
// (the sound devices keep their state but render nothing; targets >= 1,500
// on 386dx40, >= 800 on 486dx2-66) and with the mix rendered to a sink that
// takes late samples, as the WAV writer does (target: 95 % of the FM core's
// own rate, see sound_bench). Each figure is the median of 5 runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/run/session.h"
#include "intro/intro.h"
#include "pc/mixer.h"
#include "pc/profile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes the mix late and keeps a checksum, so that nothing is optimised away.
class CountingSink final : public pc::AudioSink {
public:
    void consume(const std::int16_t* samples, std::size_t frames) override {
        for (std::size_t i = 0; i < frames; ++i)
            sum_ += static_cast<std::uint64_t>(samples[i] < 0 ? -samples[i] : samples[i]);
    }
    bool takesLateSamples() const override { return true; }

private:
    std::uint64_t sum_ = 0;
};

double Run(const pc::MachineProfile& profile, pc::AudioSink* sink) {
    host::Session session({"INTRO", &intro::Run},
                          {.profile = profile, .keys = {{100.0, 0x01}}, .maxSeconds = 200, .audio = sink});
    const Clock::time_point start = Clock::now();
    const host::SessionResult result = session.run();
    return result.endSeconds() / std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(const pc::MachineProfile& profile, bool audio) {
    std::vector<double> rates;
    for (int i = 0; i < 5; ++i) {
        CountingSink sink;
        rates.push_back(Run(profile, audio ? &sink : nullptr));
    }
    std::sort(rates.begin(), rates.end());
    return rates[rates.size() / 2];
}

const char* Target(std::string_view profile) {
    if (profile == "386dx40") return "[target >= 1500]";
    if (profile == "486dx2-66") return "[target >= 800]";
    return "";
}

}  // namespace

int main() {
    std::printf("whole intro (Escape at 100 s), virtual s per host s, median of 5\n");
    for (const pc::MachineProfile& profile : pc::AllProfiles()) {
        const std::string name(profile.name);
        std::printf("%-10s without audio %7.0f  %s\n", name.c_str(), Median(profile, false), Target(profile.name));
        std::printf("%-10s with the mix  %7.0f  [default core; against its own rate in sound_bench]\n", name.c_str(),
                    Median(profile, true));
    }
    return 0;
}
