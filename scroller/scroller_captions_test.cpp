// The scroller's captions: the strip's words as they come whole onto the
// screen and leave it, in the order of the script (its commands and speed
// changes between them), each change at a frame that shows the strip anew.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/capture/caption_writer.h"
#include "host/run/session.h"
#include "scroller/scroller_test_support.h"

namespace scroller {
namespace {

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + " ") {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// The frame buffer's strip rows at each display frame.
class Frames final : public pc::RetraceListener {
public:
    explicit Frames(pc::Machine& machine) : machine_(machine) {}
    void onRetrace() override {
        const auto& memory = machine_.vga().memory();
        frames_[machine_.now()] = std::vector<std::uint8_t>(memory.begin(), memory.begin() + 64000);
    }
    std::map<pc::Nanoseconds, std::vector<std::uint8_t>> frames_;

private:
    pc::Machine& machine_;
};

TEST(ScrollerCaptions, TheStripsWordsInTheScriptsOrderAtTheFramesThatShowThem) {
    auto content = testing::TestContent();
    constexpr std::string_view kText = "[Tc 15]Merry Christmas to all [Ts 2]and a happy, happy new year!   ";
    testing::SetScript(*content, std::string(kText) + "[END]");
    content->config.fontTable[0] = FontEntry{16, 6};  // the video BIOS's 8x16 font, which draws every letter
    const host::ProgramInfo program = testing::ScrollerProgram(std::shared_ptr<const Content>(std::move(content)));
    host::CaptionWriter captions("unused.vtt", host::CaptureRange{});
    host::SessionOptions options;
    options.maxSeconds = 40;
    options.shownWords = &captions;
    host::Session session(program, options);
    captions.attach(session.machine());
    Frames frames(session.machine());
    const pc::Attachment captionRetraces = session.machine().vga().attachRetraceListener(captions);
    const pc::Attachment framesRetraces = session.machine().vga().attachRetraceListener(frames);
    session.run();

    const std::vector<std::string> script = Words("Merry Christmas to all and a happy, happy new year!");
    std::vector<std::string> entered, previous;
    for (const host::Cue& cue : captions.cues()) {
        if (cue.row >= 0) continue;
        const std::vector<std::string> now = Words(cue.text);
        std::size_t kept = std::min(previous.size(), now.size());
        while (
            kept > 0 &&
            !std::equal(now.begin(), now.begin() + static_cast<long>(kept), previous.end() - static_cast<long>(kept))) {
            --kept;
        }
        entered.insert(entered.end(), now.begin() + static_cast<long>(kept), now.end());
        previous = now;
        // The strip goes to the screen after a retrace wait: the frame that
        // shows the new words is one whose strip changed, or the one after.
        const auto at = frames.frames_.find(cue.start);
        ASSERT_NE(at, frames.frames_.end()) << cue.text;
        ASSERT_GE(std::distance(frames.frames_.begin(), at), 2);
        const auto before = std::prev(at);
        EXPECT_TRUE(at->second != before->second || before->second != std::prev(before)->second)
            << cue.text << " starts at " << cue.start << " without a new strip";
    }
    // The text goes round (after [END] reading starts again): several times in 40 s.
    ASSERT_GT(entered.size(), 2 * script.size());
    for (std::size_t i = 0; i < entered.size(); ++i) EXPECT_EQ(entered[i], script[i % script.size()]) << "word " << i;
}

}  // namespace
}  // namespace scroller
