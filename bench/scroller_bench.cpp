// Frames per second of the scroller's frame loop on each machine profile,
// and the speed of a headless run in virtual seconds per host second.
// Content: the built-in configuration with a picture, and (a) the built-in
// script "[END]", (b) a script that draws coloured text, moves the strip and
// cycles a colour range.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "host/session.h"
#include "pc/profile.h"
#include "pc/vga.h"
#include "pc/video_memory.h"
#include "scroller/content.h"
#include "scroller/scroller.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrom = 3.0, kTo = 9.0;  // seconds of virtual time measured, well after the entry fade

// Counts strip copies (34 x 320 bytes in one block) in the measured span.
class FrameCounter final : public pc::VideoObserver {
public:
    explicit FrameCounter(pc::Machine& machine) : machine_(machine) { machine.addVideoObserver(*this); }
    ~FrameCounter() override { machine_.removeVideoObserver(*this); }
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;
    int frames() const { return frames_; }

    void onVideoWrite(const pc::VideoWrite& write) override {
        const double t = static_cast<double>(write.time) / 1e9;
        if (write.count == 34 * 320 && t >= kFrom && t < kTo) ++frames_;
    }

private:
    pc::Machine& machine_;
    int frames_ = 0;
};

std::shared_ptr<scroller::Content> MakeContent(std::string_view script) {
    auto content = std::make_shared<scroller::Content>();
    content->config = scroller::BuiltinEngineConfig();
    std::copy(script.begin(), script.end(), content->script.begin());
    for (std::size_t p = 0; p < content->picture.size(); ++p) content->picture[p] = static_cast<std::uint8_t>(160 + p % 80);
    for (std::size_t i = 0; i < content->palette.size(); ++i) content->palette[i] = static_cast<std::uint8_t>(i % 64);
    return content;
}

void Measure(const char* label, const std::shared_ptr<scroller::Content>& content, const pc::MachineProfile& profile) {
    host::Session session({"SCROLLER", [content](pc::Machine& m) { scroller::Run(m, *content); }},
                          {.profile = profile, .keys = {{kTo + 0.5, 0x39}}, .maxSeconds = kTo + 30});
    FrameCounter counter(session.machine());
    const Clock::time_point start = Clock::now();
    const host::SessionResult result = session.run();
    const double host = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%-10s %-34s %6.1f frames/s   %6.0f virtual s per host s\n", std::string(profile.name).c_str(), label,
                counter.frames() / (kTo - kFrom), result.endSeconds() / host);
}

}  // namespace

int main() {
    const auto builtin = MakeContent("[END]");
    const auto busy = MakeContent("[Tc 15][Tw 1][Tb 160][Cc 0,16,31,0,1]Frames per second, measured [END]");
    for (const pc::MachineProfile& profile : pc::AllProfiles()) {
        Measure("(a) built-in script", builtin, profile);
        Measure("(b) text, motion, cycling", busy, profile);
    }
    return 0;
}
