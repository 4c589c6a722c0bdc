// The capture folder of the window's hotkeys: the user-dirs convention, and
// the hotkeys' files, messages and title with a folder that works and one
// that cannot be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/capture/capture_folder.h"
#include "host/run/session.h"
#include "host/testing/test_programs.h"
#include "host/window/window_hotkeys.h"
#include "lib/testing/scratch_directory.h"
#include "pc/mixer.h"
#include "pc/vga.h"

namespace host {
namespace {

// Feeds the parser the text of a user-dirs file and a home folder of /home/u. An empty result
// means that the text names no usable pictures folder. The accepted cases cover spaces around the
// name and the equals sign, escaped quotes and a CR LF line end; the refused ones cover a missing
// quote, a longer variable name and $HOME run together with other letters.
TEST(CaptureFolder, PicturesFolderFromUserDirs) {
    const struct {
        std::string text;
        std::string folder;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/u/Bilder"},
        {"# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"/data/photos\"\n", "/data/photos"},
        {"  XDG_PICTURES_DIR = \"$HOME/My \\\"Pics\\\"\"\r\n", "/home/u/My \"Pics\""},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},  // the home folder itself: none
        {"XDG_PICTURES_DIR=\"$HOME\"\n", ""},
        {"XDG_PICTURES_DIR=\"relative/dir\"\n", ""},  // neither allowed form
        {"XDG_PICTURES_DIR=$HOME/Unquoted\n", ""},
        {"XDG_PICTURES_DIRX=\"$HOME/Other\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOMEX/a\"\n", ""},
        {"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n",
         "/home/u/B"},  // the last one, as the shell reads it
    };
    for (const auto& c : cases) {
        // The text is printed on failure, as the cases have no names of their own.
        EXPECT_EQ(PicturesFolderFromUserDirs(c.text, "/home/u").string(), c.folder) << c.text;
    }
}

// Presses hotkeys on a machine and keeps what the user would have been told. GoogleTest builds a
// new fixture for each test, so each starts with its own scratch directory.
class HotkeyFiles : public ::testing::Test {
protected:
    // Messages are kept in order, but the title is overwritten by each change, so tests see only
    // the last one.
    struct Seen {
        std::vector<std::string> messages;
        std::string title;
    };
    // The hotkeys of a machine at the DOS prompt, with `folder` for their files.
    void press(const std::filesystem::path& folder, std::initializer_list<HotkeyAction> actions, Seen& seen) {
        // The session is never run here: the actions act directly on its machine, one after the
        // other, with no virtual time passing between them.
        Session session(test_programs::kKeyWait, SessionOptions{});
        // Declared after the session, so it is destroyed first, while the machine it was given
        // still exists. Its callbacks write to `seen`, which belongs to the test and outlives
        // both.
        WindowHotkeys hotkeys(
            session.machine(), "intro", WindowHotkeys::Settings{folder}, "intro - test",
            [&](const std::string& title) { seen.title = title; },
            [&](const std::string& message) { seen.messages.push_back(message); });
        for (const HotkeyAction action : actions) hotkeys.act(action);
    }
    xp::testing::ScratchDirectory root_{"xp-capture-folder"};
};

TEST_F(HotkeyFiles, TheFolderIsMadeAtTheFirstFileAndEveryMessageNamesTheFile) {
    // Neither of the two levels exists yet, so the parent has to be made as well.
    const std::filesystem::path folder = root_ / "Pictures" / "xmas-presentation";
    Seen seen;
    press(folder, {HotkeyAction::Screenshot, HotkeyAction::Dro}, seen);
    // Both files are expected to be number 0001: the screenshot does not use up the recording's
    // number.
    const std::string png = (folder / "intro-0001.png").string(), dro = (folder / "intro-0001.dro").string();
    EXPECT_TRUE(std::filesystem::is_regular_file(png));
    // An assertion that stops the test, because the next lines index into the messages.
    ASSERT_EQ(seen.messages.size(), 2u);
    EXPECT_EQ(seen.messages[0], "Screenshot saved to " + png);
    EXPECT_EQ(seen.messages[1], "Recording DRO to " + dro);
    EXPECT_EQ(seen.title, "intro - test - recording DRO");
}

TEST_F(HotkeyFiles, AFolderThatCannotBeMadeIsToldAndNoRecordingIsClaimed) {
    // The temporary stream closes at the end of this statement, leaving a plain file where the
    // path needs a folder. Making a folder below it fails whatever the user's permissions are.
    std::ofstream(root_ / "file") << "x";
    const std::filesystem::path folder = root_ / "file" / "captures";  // under a file: never a folder
    Seen seen;
    // Pause needs no file, so it shows that the hotkeys go on working after three failures.
    press(folder, {HotkeyAction::Screenshot, HotkeyAction::Dro, HotkeyAction::Wav, HotkeyAction::Pause}, seen);
    ASSERT_EQ(seen.messages.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        const std::string what[] = {"Screenshot", "DRO", "WAV"};
        // Only the start of each message is compared; whatever follows the folder's name is left
        // open.
        EXPECT_TRUE(
            seen.messages[i].starts_with(what[i] + " failed: cannot make the capture folder " + folder.string()))
            << seen.messages[i];
    }
    EXPECT_EQ(seen.messages[3], "Paused");
    EXPECT_EQ(seen.title, "intro - test - paused") << "no recording that is not being written";
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// Records a short video in each format from a running session, then checks the two messages and
// the first bytes of the file.
TEST_F(HotkeyFiles, AVideoInEachFormatIsStartedStoppedAndNamed) {
    const struct {
        std::string format;
        std::string magic;  // the file's first bytes
    } cases[] = {{"mp4", ""}, {"mkv", "\x1a\x45\xdf\xa3"}, {"avi", "RIFF"}, {"gif", "GIF89a"}};
    for (const auto& c : cases) {
        const std::filesystem::path folder = root_ / c.format;
        // The time limit ends the run at 0.5 s, after the second hotkey at 0.4 s.
        Session session(test_programs::kKeyWait, SessionOptions{.maxSeconds = 0.5});
        std::vector<std::string> messages;
        WindowHotkeys hotkeys(
            session.machine(), "intro",
            WindowHotkeys::Settings{folder, CaptureSize::Display, c.format, CaptureSize::Native}, "intro - test",
            [](const std::string&) {}, [&](const std::string& message) { messages.push_back(message); });
        // Here the session runs, so the hotkeys are attached to the mixer and the VGA to receive
        // sound and retraces. The attachments are declared after the hotkeys and so are released
        // before them.
        const pc::Attachment sink = session.machine().mixer().attachSink(hotkeys);
        const pc::Attachment retraces = session.machine().vga().attachRetraceListener(hotkeys);
        session.at(0.1, [&](pc::Machine&) { hotkeys.act(HotkeyAction::Video); });
        // The same action stops the recording that it started at 0.1 s, leaving 0.3 s of virtual
        // time in the video.
        session.at(0.4, [&](pc::Machine&) { hotkeys.act(HotkeyAction::Video); });
        session.run();
        const std::filesystem::path file = folder / ("intro-0001." + c.format);
        ASSERT_EQ(messages.size(), 2u) << c.format;
        EXPECT_EQ(messages[0], "Recording video to " + file.string());
        EXPECT_EQ(messages[1], "Video saved to " + file.string());
        std::ifstream in(file, std::ios::binary);
        // Eight bytes hold the longest marker in the table, six bytes, and the MP4 one, which ends
        // at byte 8. A shorter file makes the read fail and stops the test.
        std::string head(8, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        ASSERT_TRUE(in) << file;
        EXPECT_TRUE(head.starts_with(c.magic)) << c.format;
        // An MP4 file begins with a four-byte box length, so its marker is looked for at offset 4.
        if (c.format == "mp4") {
            EXPECT_EQ(head.substr(4, 4), "ftyp");
        }
    }
}

}  // namespace
}  // namespace host
