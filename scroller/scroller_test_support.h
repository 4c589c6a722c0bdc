// What the scroller's tests share: content sets made in code, the program as
// the host runs it, and an engine on a powered-on machine for calling its
// operations one at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/program_info.h"
#include "pc/machine.h"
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

// `scroller::Run` with this content, as the host starts a program.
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

}  // namespace scroller::testing
