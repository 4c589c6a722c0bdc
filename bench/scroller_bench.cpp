// Frames per second of the scroller's frame loop on each machine profile,
// and the speed of a headless run in virtual seconds per host second; then
// the whole showcase run (Space at 120 s) on each profile without and with
// its mix rendered for a WAV file (targets >= 1,000 and >= 200).
// Content: the built-in configuration with a picture, and (a) the built-in
// script "[END]", (b) a script that draws coloured text, moves the strip and
// cycles a colour range.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "host/capture/audio_file_writer.h"
#include "host/run/session.h"
#include "pc/profile.h"
#include "pc/vga.h"
#include "pc/video_memory.h"
#include "scroller/content.h"
#include "scroller/data/content_sets.h"
#include "scroller/scroller.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrom = 3.0, kTo = 9.0;  // seconds of virtual time measured, well after the entry fade

// Counts strip copies (34 x 320 bytes in one block) in the measured span.
class FrameCounter final : public pc::VideoObserver {
public:
    explicit FrameCounter(pc::Machine& machine) : attached_(machine.attachVideoObserver(*this)) {}
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;
    int frames() const { return frames_; }

    void onVideoWrite(const pc::VideoWrite& write) override {
        const double t = static_cast<double>(write.time) / 1e9;
        if (write.count == 34 * 320 && t >= kFrom && t < kTo) ++frames_;
    }

private:
    pc::Attachment attached_;
    int frames_ = 0;
};

std::shared_ptr<scroller::Content> MakeContent(std::string_view script) {
    auto content = std::make_shared<scroller::Content>();
    content->config = scroller::BuiltinEngineConfig();
    std::copy(script.begin(), script.end(), content->script.begin());
    for (std::size_t p = 0; p < content->picture.size(); ++p)
        content->picture[p] = static_cast<std::uint8_t>(160 + p % 80);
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

void MeasureShowcase(const pc::MachineProfile& profile, bool wav) {
    const scroller::Content& content = scroller::ShowcaseContent();
    const std::string file = "/tmp/scroller_bench.wav";
    std::unique_ptr<host::AudioFileWriter> writer =
        wav ? std::make_unique<host::AudioFileWriter>(file, host::AudioFormat::Wav) : nullptr;
    host::Session session({"SCROLLER", [&](pc::Machine& m) { scroller::Run(m, content); }},
                          {.profile = profile, .keys = {{120, 0x39}}, .maxSeconds = 300, .audio = writer.get()});
    const Clock::time_point start = Clock::now();
    const host::SessionResult result = session.run();
    const double host = std::chrono::duration<double>(Clock::now() - start).count();
    if (writer) writer->close();
    std::printf("%-10s whole showcase %-12s %7.0f virtual s per host s  [target >= %d]\n",
                std::string(profile.name).c_str(), wav ? "with --wav" : "without", result.endSeconds() / host,
                wav ? 200 : 1000);
}

}  // namespace

int main() {
    for (const pc::MachineProfile& profile : pc::AllProfiles()) {
        MeasureShowcase(profile, false);
        MeasureShowcase(profile, true);
    }
    const auto builtin = MakeContent("[END]");
    const auto busy = MakeContent("[Tc 15][Tw 1][Tb 160][Cc 0,16,31,0,1]Frames per second, measured [END]");
    for (const pc::MachineProfile& profile : pc::AllProfiles()) {
        Measure("(a) built-in script", builtin, profile);
        Measure("(b) text, motion, cycling", busy, profile);
    }
    return 0;
}
