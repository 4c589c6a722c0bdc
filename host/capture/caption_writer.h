// Captions of a run (--captions FILE.vtt): WebVTT cues of the text a viewer
// can read, at the display's frames. In text mode each line of the text
// page that is not blank is a cue from the frame it first shows to the frame
// it changes or goes (placed at its row); in graphics mode the words a
// program tells it draws as pictures (pc/shown_words.h) are a cue from the
// frame that shows them to the frame that shows other words, while the
// palette is bright enough to read them (none on a picture faded to black).
// Times are
// seconds of virtual time from the start of the outputs (--from), cues cut
// to --from and --to, as the video's are.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "host/capture/capture_range.h"
#include "pc/machine.h"
#include "pc/shown_words.h"
#include "pc/vga.h"

namespace host {

struct Cue {
    pc::Nanoseconds start = 0, end = 0;  // virtual time
    std::string text;
    int row = -1;  // the text page's row, or -1 for the words of a picture
    bool operator==(const Cue&) const = default;
};

class CaptionWriter final : public pc::ShownWords, public pc::RetraceListener {
public:
    // The brightest DAC component (of 63) at which a picture's words count as shown.
    static constexpr std::uint8_t kReadableLevel = 16;

    CaptionWriter(std::filesystem::path path, CaptureRange range);
    // The machine whose display it captions, before its first retrace.
    void attach(pc::Machine& machine);

    void wordsShown(std::string_view words) override;
    void onRetrace() override;

    // The text shown now: the picture's words, or the text page's lines that
    // are not blank, top to bottom, one a line; empty when none.
    std::string shownText() const;
    // The cues so far, those still open ending now, in the order they started.
    std::vector<Cue> cues() const;
    // Writes the file at the end of the run; throws an exception naming it.
    void finish();

    // The WebVTT text of `cues`, times from `origin`.
    static std::string WebVtt(const std::vector<Cue>& cues, pc::Nanoseconds origin);

private:
    void close(Cue& open, pc::Nanoseconds at);
    void open(Cue& open, std::string text, int row, pc::Nanoseconds at);

    pc::Machine* machine_ = nullptr;
    std::filesystem::path path_;
    CaptureRange range_;
    std::string toldWords_;       // the words told since the last frame
    std::array<Cue, 25> rows_{};  // the open cue of each text row (empty text: none)
    Cue words_{};
    std::vector<Cue> done_;
};

}  // namespace host
