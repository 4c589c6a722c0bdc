/*
 * Builds fixed content in memory, runs the scroller on an emulated PC and records what reaches its
 * ports and frame buffer. A script and a tune are written over the built-in set, which then goes
 * either to a host program or to an engine that owns content, machine and scroller together. A
 * recorder attached to the same machine keeps timed entries, from which full palette uploads and
 * strip copies are later picked out by size.
 */
#include "scroller/scroller_test_support.h"

#include <algorithm>
#include <string>
#include <utility>

#include "pc/bios_video.h"
#include "pc/vga.h"
#include "scroller/colour_cycling.h"
#include "scroller/effects.h"
#include "scroller/script.h"
#include "scroller/scroll.h"
#include "scroller/video_ops.h"

namespace scroller::testing {

std::unique_ptr<Content> TestContent() {
    auto content = std::make_unique<Content>();
    content->config = BuiltinEngineConfig();
    SetScript(*content, "[END]");
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            // Steps by one colour every 4 columns and every row, so (4, 0) and (0, 1) both give
            // 161; the remainder by 80 keeps it within 160-239.
            content->picture[static_cast<std::size_t>(y * kPictureWidth + x)] =
                static_cast<std::uint8_t>(160 + (x / 4 + y) % 80);
        }
    }
    // Components stay within the DAC's 6 bits and above 0. Red repeats every 63 entries, so green
    // tells those apart: entries 0 and 63 both have red 1, but green 1 and 16.
    for (std::size_t entry = 0; entry < 256; ++entry) {
        content->palette[entry * 3] = static_cast<std::uint8_t>(1 + entry % 63);
        content->palette[entry * 3 + 1] = static_cast<std::uint8_t>(1 + (entry / 4) % 63);
        content->palette[entry * 3 + 2] = static_cast<std::uint8_t>(63 - entry % 32);
    }
    return content;
}

void SetScript(Content& content, std::string_view text) {
    content.script.fill(0);
    std::copy(text.begin(), text.end(), content.script.begin());
}

void SetTune(Content& content, const std::vector<TestEvent>& events) {
    content.tune.fill(0);
    // The count is stored low byte first: 300 events give 0x2C, then 0x01.
    content.tune[20] = static_cast<std::uint8_t>(events.size() & 0xFF);
    content.tune[21] = static_cast<std::uint8_t>(events.size() >> 8);
    std::size_t at = 36;
    for (const TestEvent& e : events) {
        content.tune[at] = e.octave;
        // Note in the high four bits, articulation in the low four, so both must stay below 16:
        // note 5 with articulation 2 gives 0x52.
        content.tune[at + 1] = static_cast<std::uint8_t>(e.note << 4 | e.articulation);
        content.tune[at + 2] = static_cast<std::uint8_t>(e.duration & 0xFF);
        content.tune[at + 3] = static_cast<std::uint8_t>(e.duration >> 8);
        at += 4;
    }
}

// Both callbacks hold the shared pointer, so the content lives as long as either of them does.
host::ProgramInfo ScrollerProgram(std::shared_ptr<const Content> content) {
    host::ProgramInfo info{.dosName = "SCROLLER", .run = [content](pc::Machine& machine) { Run(machine, *content); }};
    info.runTellingWords = [content](pc::Machine& machine, pc::ShownWords& words) {
        RunTellingWords(machine, *content, words);
    };
    return info;
}

Engine::Engine(std::unique_ptr<Content> content, bool graphicsMode, const pc::MachineProfile& profile)
    : content_(std::move(content)), machine_(std::make_unique<pc::Machine>(profile)) {
    machine_->powerOn();
    scroller_ = std::make_unique<Scroller>(*machine_, *content_);
    if (graphicsMode) {
        // A BIOS mode set clears the screen and loads default colours, so the palette and picture
        // must follow it.
        machine_->biosVideo().setVideoMode(0x13);
        LoadPicturePalette(*scroller_);
        RunPictureEffect(*scroller_, 0);
    }
}

std::string Engine::Glyphs(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>(NextGlyphChar(*scroller_));
    return out;
}

void Engine::Frame() {
    CycleColours(*scroller_);
    ScrollStep(*scroller_);
    WaveStep(*scroller_);
    DrawStrip(*scroller_);
}

std::uint8_t Engine::ScreenPixel(int x, int y) const {
    return machine_->vga().memory()[static_cast<std::size_t>(y * kPictureWidth + x)];
}

Recorder::Recorder(pc::Machine& machine)
    : machine_(&machine), ports_(machine.attachPortObserver(*this)), video_(machine.attachVideoObserver(*this)) {}

void Recorder::detach() {
    ports_.detach();
    video_.detach();
}

// The pointers lead into `uploads`, so they go stale once it grows.
std::vector<const Recorder::DacUpload*> Recorder::paletteUploads() const {
    std::vector<const DacUpload*> out;
    for (const DacUpload& u : uploads) {
        if (u.first == 0 && u.bytes.size() == 768) out.push_back(&u);
    }
    return out;
}

std::vector<pc::Nanoseconds> Recorder::stripCopies() const {
    std::vector<pc::Nanoseconds> out;
    for (const VideoWrite& w : videoWrites) {
        if (w.count == std::size_t{kStripRows} * kPictureWidth) out.push_back(w.time);
    }
    return out;
}

void Recorder::onPortAccess(const pc::PortAccess& access) {
    const bool off = !machine_->cpu().interruptsEnabled();
    // DAC reads are noted here, before the return for reads below.
    if (access.port >= 0x3C7 && access.port <= 0x3C9)
        dacAccesses.push_back({access.time, access.port, access.value, off});
    if (access.kind == pc::PortAccessKind::In) return;
    writes.push_back({access.time, access.port, access.value, off});
    // An index write opens an upload and later data bytes join the latest one; data before the
    // first index is left out.
    if (access.port == 0x3C8) {
        uploads.push_back({access.time, access.value, off, {}});
    } else if (access.port == 0x3C9 && !uploads.empty()) {
        uploads.back().bytes.push_back(access.value);
    }
}

void Recorder::onVideoWrite(const pc::VideoWrite& write) {
    if (machine_->vga().biosMode() != 0x13) return;
    const bool allZero = write.bytes == nullptr
        ? write.fill == 0
        : std::all_of(write.bytes, write.bytes + write.count, [](std::uint8_t b) { return b == 0; });
    videoWrites.push_back({write.time, write.linear - 0xA0000, write.count, allZero});
}

}  // namespace scroller::testing
