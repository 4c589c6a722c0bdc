// What the scroller's tests share: content sets made in code, the program as
// the host runs it, and an engine on a powered-on machine for calling its
// operations one at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/run/program_info.h"
#include "pc/machine.h"
#include "pc/port_bus.h"
#include "pc/video_memory.h"
#include "scroller/content.h"
#include "scroller/scroller.h"

namespace scroller::testing {

// The built-in configuration, script "[END]", an empty tune and empty
// built-in fonts; a picture of diagonal bands in colours 160-239 with a
// palette in which every entry is distinct and no component is 0.
std::unique_ptr<Content> TestContent();
// The script: `text`, then zero bytes.
void SetScript(Content& content, std::string_view text);
// The tune's header event count and its events (octave, note, articulation, duration).
struct TestEvent {
    std::uint8_t octave = 0, note = 0, articulation = 0;
    std::uint16_t duration = 0;
};
void SetTune(Content& content, const std::vector<TestEvent>& events);

// `scroller::Run` with this content, as the host starts a program (and
// RunTellingWords for captions).
host::ProgramInfo ScrollerProgram(std::shared_ptr<const Content> content);

// A powered-on machine and a program object on it, in mode 13h with the
// picture and its palette on the screen (or still in text mode).
class Engine {
public:
    explicit Engine(std::unique_ptr<Content> content, bool graphicsMode = true,
                    const pc::MachineProfile& profile = pc::DefaultProfile());
    pc::Machine& machine() { return *machine_; }
    Scroller& scroller() { return *scroller_; }
    Content& content() { return *content_; }

    // The glyph characters that the next `count` NextGlyphChar calls give.
    std::string Glyphs(int count);
    // One frame of the loop: CycleColours, ScrollStep, WaveStep, DrawStrip.
    void Frame();
    // The screen byte at (x, y) in mode 13h.
    std::uint8_t ScreenPixel(int x, int y) const;

private:
    std::unique_ptr<Content> content_;
    std::unique_ptr<pc::Machine> machine_;
    std::unique_ptr<Scroller> scroller_;
};

// What a machine's ports and frame buffer see, recorded with its time.
class Recorder final : public pc::PortObserver, public pc::VideoObserver {
public:
    struct DacUpload {
        pc::Nanoseconds time = 0;
        std::uint8_t first = 0;      // the index written to 3C8h
        bool interruptsOff = false;  // at the index write
        std::vector<std::uint8_t> bytes;
    };
    struct PortWrite {
        pc::Nanoseconds time = 0;
        std::uint16_t port = 0;
        std::uint8_t value = 0;
        bool interruptsOff = false;
    };
    struct VideoWrite {
        pc::Nanoseconds time = 0;
        std::uint32_t offset = 0;  // from A000:0000
        std::size_t count = 0;
        bool allZero = false;
    };

    explicit Recorder(pc::Machine& machine);
    ~Recorder() override { detach(); }
    // Unhooks it from the machine; what it recorded stays.
    void detach();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<DacUpload> uploads;
    std::vector<PortWrite> writes;        // every OUT
    std::vector<PortWrite> dacAccesses;   // every access to 3C7h-3C9h, reads too
    std::vector<VideoWrite> videoWrites;  // frame-buffer writes, single bytes as count 1

    // Full 768-byte palette uploads, in order.
    std::vector<const DacUpload*> paletteUploads() const;
    // Times of strip copies (34 x 320 bytes in one block).
    std::vector<pc::Nanoseconds> stripCopies() const;

    void onPortAccess(const pc::PortAccess& access) override;
    void onVideoWrite(const pc::VideoWrite& write) override;

private:
    pc::Machine* machine_;
    pc::Attachment ports_;
    pc::Attachment video_;
};

}  // namespace scroller::testing
