/*
 * Turns what the screen shows at each retrace into timed cues and writes them as WebVTT. A retrace
 * compares the current text with the open cue of each row, or of the picture's words, and where
 * they differ it closes the old cue into done_ and opens a new one. Reading the cues adds the open
 * ones as copies, so it can happen in the middle of a run. The machine must be attached before the
 * first retrace or request for cues.
 */
#include "host/capture/caption_writer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "host/capture/cp437.h"
#include "lib/files/output_file.h"

namespace host {
namespace {

constexpr std::uint8_t kGraphicsMode = 0x13;
constexpr int kColumns = 80;

// The row's characters as the screen shows them, without the blanks at its ends.
std::string RowText(const pc::TextScreen& screen, int row) {
    std::string text;
    for (int column = 0; column < kColumns; ++column) {
        AppendUtf8(text, Cp437ToUnicode(screen.cells[static_cast<std::size_t>(row * kColumns + column)].character));
    }
    // Searching bytes is enough, since a space never occurs inside a longer UTF-8 sequence. A row
    // of spaces gives empty text, which means no cue.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Timestamp(pc::Nanoseconds ns) {
    // Rounds to the nearest millisecond: 1,499,999 ns gives 1 and 1,500,000 ns gives 2.
    const std::int64_t ms = (ns + 500'000) / 1'000'000;
    char text[32];
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64, ms / 3'600'000,
                  ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
    return text;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            // With this escaped, an arrow in the screen's text can't be read as a cue's timing
            // line.
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

CaptionWriter::CaptionWriter(std::filesystem::path path, CaptureRange range) : path_(std::move(path)), range_(range) {}

void CaptionWriter::attach(pc::Machine& machine) { machine_ = &machine; }

void CaptionWriter::wordsShown(std::string_view words) {
    toldWords_.clear();
    for (const char c : words) AppendUtf8(toldWords_, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
}

void CaptionWriter::close(Cue& cue, pc::Nanoseconds at) {
    if (cue.text.empty()) return;
    cue.end = at;
    // A cue that would last no time is dropped, but the slot is emptied either way.
    if (cue.end > cue.start) done_.push_back(cue);
    cue = Cue{};
}

void CaptionWriter::open(Cue& cue, std::string text, int row, pc::Nanoseconds at) {
    close(cue, at);
    if (!text.empty()) cue = Cue{at, at, std::move(text), row};
}

void CaptionWriter::onRetrace() {
    const pc::Nanoseconds now = machine_->now();
    if (machine_->vga().biosMode() == kGraphicsMode) {
        for (Cue& row : rows_) close(row, now);
        const auto dac = machine_->vga().dac();
        // One bright colour anywhere in the palette is enough. Below the level the shown text
        // becomes empty, which ends the cue, while toldWords_ stays, so fading back in starts a
        // new cue with the same words.
        const bool readable = *std::max_element(dac.begin(), dac.end()) >= CaptionWriter::kReadableLevel;
        const std::string& shown = readable ? toldWords_ : std::string();
        if (shown != words_.text) open(words_, shown, -1, now);
        return;
    }
    close(words_, now);
    // Words told before or during text mode are forgotten, so they don't reappear when graphics
    // mode returns.
    toldWords_.clear();
    const pc::TextScreen screen = machine_->vga().textScreen();
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        std::string text = RowText(screen, row);
        if (text != rows_[static_cast<std::size_t>(row)].text)
            open(rows_[static_cast<std::size_t>(row)], std::move(text), row, now);
    }
}

std::string CaptionWriter::shownText() const {
    if (!words_.text.empty()) return words_.text;
    std::string text;
    for (const Cue& row : rows_) {
        if (row.text.empty()) continue;
        if (!text.empty()) text += '\n';
        text += row.text;
    }
    return text;
}

std::vector<Cue> CaptionWriter::cues() const {
    std::vector<Cue> all = done_;
    const pc::Nanoseconds now = machine_->now();
    for (const Cue* open : {&words_}) {
        if (!open->text.empty() && now > open->start) all.push_back(Cue{open->start, now, open->text, open->row});
    }
    for (const Cue& open : rows_) {
        if (!open.text.empty() && now > open.start) all.push_back(Cue{open.start, now, open.text, open.row});
    }
    // Cues that start together go by row, which puts a picture's words, row -1, first.
    std::stable_sort(all.begin(), all.end(),
                     [](const Cue& a, const Cue& b) { return a.start != b.start ? a.start < b.start : a.row < b.row; });
    // Cut to the outputs' stretch of time.
    std::vector<Cue> kept;
    for (Cue cue : all) {
        // A cue from 2 s to 9 s in a range of 4 s to 6 s becomes 4 s to 6 s; one wholly outside
        // ends up with its end at or before its start and is left out.
        cue.start = std::max(cue.start, range_.from);
        cue.end = std::min(cue.end, range_.to);
        if (cue.end > cue.start) kept.push_back(std::move(cue));
    }
    return kept;
}

std::string CaptionWriter::WebVtt(const std::vector<Cue>& cues, pc::Nanoseconds origin) {
    std::string text = "WEBVTT\n";
    for (const Cue& cue : cues) {
        text += "\n" + Timestamp(cue.start - origin) + " --> " + Timestamp(cue.end - origin);
        if (cue.row >= 0) text += " line:" + std::to_string(cue.row);
        text += "\n" + Escaped(cue.text) + "\n";
    }
    return text;
}

void CaptionWriter::finish() { xp::WriteOutputFile(path_, WebVtt(cues(), range_.from)); }

}  // namespace host
