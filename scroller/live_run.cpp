#include "scroller/live_run.h"

#include <iostream>
#include <memory>
#include <string>

#include "pc/bios_video.h"
#include "pc/machine.h"
#include "scroller/data/content_sets.h"
#include "scroller/main_sequence.h"
#include "scroller/script.h"
#include "scroller/scroller.h"
#include "scroller/source_watcher.h"

namespace scroller {
namespace {

constexpr std::uint32_t kFrameBuffer = 0xA0000;
constexpr std::uint8_t kBiosFont8x8 = 3;
constexpr std::size_t kMessageLines = 3;  // of 40 characters, 8 pixels high, with a row above and below
constexpr int kMessageRows = 8 * static_cast<int>(kMessageLines) + 2;
constexpr std::size_t kLineCharacters = kPictureWidth / 8;

// The palette entries nearest to white and to black, for a message that
// reads on any picture.
std::pair<std::uint8_t, std::uint8_t> BrightestAndDarkest(const Content& content) {
    std::pair<std::uint8_t, std::uint8_t> chosen{0, 0};
    int brightest = -1, darkest = 1 << 20;
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* rgb = &content.palette[static_cast<std::size_t>(i) * 3];
        const int level = 30 * rgb[0] + 59 * rgb[1] + 11 * rgb[2];
        if (level > brightest) brightest = level, chosen.first = static_cast<std::uint8_t>(i);
        if (level < darkest) darkest = level, chosen.second = static_cast<std::uint8_t>(i);
    }
    return chosen;
}

// `text` in the BIOS 8 x 8 font on a dark band across the top of the screen,
// wrapped at 40 characters, at most three lines.
void ShowMessage(Scroller& scroller, const std::string& text) {
    pc::Machine& machine = scroller.machine;
    const auto [ink, paper] = BrightestAndDarkest(scroller.content);
    std::array<std::uint8_t, kMessageRows * kPictureWidth> band;
    band.fill(paper);
    const pc::FarPtr font = machine.biosVideo().fontPointer(kBiosFont8x8).pointer;
    for (std::size_t i = 0; i < text.size() && i < kMessageLines * kLineCharacters; ++i) {
        const auto ch = static_cast<std::uint8_t>(text[i]);
        const std::size_t line = i / kLineCharacters, column = i % kLineCharacters;
        for (std::size_t row = 0; row < 8; ++row) {
            const auto offset = static_cast<std::uint16_t>(font.offset + ch * 8 + row);
            const std::uint8_t bits = machine.read8(pc::FarPtr{offset, font.segment}.linear());
            for (std::size_t x = 0; x < 8; ++x) {
                if (bits & (0x80u >> x)) band[(line * 8 + row + 1) * kPictureWidth + column * 8 + x] = ink;
            }
        }
    }
    machine.writeBlock16(kFrameBuffer, band.data(), band.size() / 2);
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The short form for the screen: the file's name without its directories.
std::string ScreenLine(const std::string& line, const std::filesystem::path& sources) {
    const std::string prefix = sources.string() + "/";
    return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line;
}

}  // namespace

void RunLive(pc::Machine& machine, const std::filesystem::path& sources, ResolvedContent first,
             std::optional<std::uint16_t> startIndex) {
    auto content = std::make_shared<const Content>(std::move(first.content));
    auto current = std::make_unique<Scroller>(machine, *content);
    SourceWatcher watcher(sources);
    // A save ends an S w wait at its next tick, so that it is taken up at once.
    bool saved = false;
    const auto watch = [&] { return saved = saved || watcher.changed(); };
    current->waitEnds = watch;
    StartUp(*current);
    if (startIndex) SeekScript(*current, *startIndex);
    while (!Frame(*current)) {
        if (!watch()) continue;
        saved = false;
        try {
            ResolvedContent rebuilt = ResolveContent(sources.string());
            for (const std::string& w : rebuilt.warnings) std::cerr << "scroller: " << w << '\n';
            auto next = std::make_shared<const Content>(std::move(rebuilt.content));
            auto fresh = std::make_unique<Scroller>(machine, *next);
            const auto position = static_cast<std::uint16_t>(current->glyphIndex);
            fresh->waitEnds = watch;
            TakeOver(*fresh, *current);
            SeekScript(*fresh, position == kBeforeFirstChar ? 0 : position);
            current = std::move(fresh);
            content = std::move(next);
            std::cerr << "scroller: " << sources.string() << ": rebuilt, going on from script position "
                      << (position == kBeforeFirstChar ? 0 : position) << '\n';
        } catch (const ContentError& e) {
            std::cerr << "scroller: " << e.what() << '\n';
            ShowMessage(*current, ScreenLine(FirstLine(e.what()), sources));
        }
    }
    ShutDown(*current);
}

}  // namespace scroller
