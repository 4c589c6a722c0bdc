/*
 * Exercises the output functions against real files in a scratch directory, and against the
 * system's null and full devices. Most tests set up files or links, run one output and then
 * compare the contents, the links or the list of names left behind. The sweep of stale temporaries
 * happens once per directory and process, so the test for it depends on which output is opened
 * first in a directory.
 */
#include "lib/files/output_file.h"
#include "lib/testing/scratch_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace xp {
namespace {
namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
protected:
    // A file that is missing or cannot be opened reads as an empty string, so a comparison with
    // expected text fails rather than throws.
    std::string Read(const fs::path& file) const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the test goes on.
    void Write(const fs::path& file, const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }
    // Every name in the directory, so a left-over temporary shows.
    std::string Names() const {
        // Directory order is unspecified, so this is compared only where a single name should
        // remain.
        std::string names;
        for (const auto& e : fs::directory_iterator(dir_.path())) names += e.path().filename().string() + " ";
        return names;
    }

    xp::testing::ScratchDirectory dir_{"xp_output"};
};

TEST_F(OutputFileTest, NewAndExistingFilesAreReplacedWholeAndNothingIsLeftBeside) {
    WriteOutputFile(dir_ / "new.txt", "first");
    EXPECT_EQ(Read(dir_ / "new.txt"), "first");
    ::chmod((dir_ / "new.txt").c_str(), 0640);
    WriteOutputFile(dir_ / "new.txt", "second");
    EXPECT_EQ(Read(dir_ / "new.txt"), "second");
    struct stat info {};
    ASSERT_EQ(::stat((dir_ / "new.txt").c_str(), &info), 0);
    // The mode given to open() is cut by the umask (077 would make 0640 into 0600), so the
    // permissions have to be set again afterwards.
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
    EXPECT_EQ(Names(), "new.txt ");
}

TEST_F(OutputFileTest, AnUnfinishedOutputLeavesTheOldFileAsItWas) {
    Write(dir_ / "keep.txt", "old");
    {
        // No commit() follows: the end of the block runs the destructor, which must remove the
        // temporary.
        OutputFile out(dir_ / "keep.txt");
        out.write(std::string_view("half of the new"));
    }
    EXPECT_EQ(Read(dir_ / "keep.txt"), "old");
    EXPECT_EQ(Names(), "keep.txt ");
}

TEST_F(OutputFileTest, RewriteGoesBackIntoTheFileBeforeItIsFinished) {
    OutputFile out(dir_ / "h.bin");
    ASSERT_TRUE(out.canRewrite());
    out.write(std::string_view("xxxxtail"));
    const std::uint8_t head[] = {'h', 'e', 'a', 'd'};
    out.rewrite(0, head);
    // Shows that rewrite() restored the position. Had it stayed at 4, after "head", the file would
    // read "head!ail".
    out.write(std::string_view("!"));
    out.commit();
    EXPECT_EQ(Read(dir_ / "h.bin"), "headtail!");
}

// None of the planted names has the process id and tag of a real temporary, so the writer neither
// opens them nor sweeps them away.
TEST_F(OutputFileTest, PlantedLinksAreNeverWrittenThrough) {
    Write(dir_ / "victim", "precious");
    // Links at the names a writer might use for its temporary file.
    for (const char* name : {"dump.txt.tmp", "dump.txt.part", ".dump.txt.tmp"})
        fs::create_symlink(dir_ / "victim", dir_ / name);
    WriteOutputFile(dir_ / "dump.txt", "dump");
    EXPECT_EQ(Read(dir_ / "victim"), "precious");
    EXPECT_EQ(Read(dir_ / "dump.txt"), "dump");
}

TEST_F(OutputFileTest, ALinkAtThePathIsFollowedAndStays) {
    fs::create_directories(dir_ / "real");
    Write(dir_ / "real" / "out.txt", "old");
    // The target is relative, so it is found only if it is taken from the link's directory rather
    // than the test's working directory.
    fs::create_symlink("real/out.txt", dir_ / "link.txt");
    WriteOutputFile(dir_ / "link.txt", "new");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
    EXPECT_EQ(Read(dir_ / "real" / "out.txt"), "new");
    // A dangling link: its target is created.
    fs::create_symlink("real/later.txt", dir_ / "dangling.txt");
    WriteOutputFile(dir_ / "dangling.txt", "made");
    EXPECT_EQ(Read(dir_ / "real" / "later.txt"), "made");
}

TEST_F(OutputFileTest, DevicesAreWrittenDirectlyAndKeepTheirNode) {
    WriteOutputFile("/dev/null", "nothing");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    try {
        // This device opens normally and fails each write with ENOSPC, so the error has to come
        // from write() and not from the constructor.
        WriteOutputFile("/dev/full", "too much");
        FAIL() << "writing /dev/full succeeded";
    } catch (const OutputError& e) {
        EXPECT_EQ(std::string(e.what()), "/dev/full: write error (No space left on device)");
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(OutputFileTest, ADescriptorNameWritesWhereTheDescriptorStands) {
    // A file opened for appending, as a shell's `>>` leaves standard output.
    const int fd = ::open((dir_ / "log.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "before ", 7), 7);
    // The output closes only its own duplicate, so the write through fd below still works and
    // lands after "dump".
    WriteOutputFile("/dev/fd/" + std::to_string(fd), "dump");
    ASSERT_EQ(::write(fd, " after", 6), 6);
    ::close(fd);
    EXPECT_EQ(Read(dir_ / "log.txt"), "before dump after");
    EXPECT_EQ(Names(), "log.txt ");
}

TEST_F(OutputFileTest, UnusablePathsAreFoundBeforeAnythingIsWritten) {
    Write(dir_ / "file", "x");
    // In the last case stat() on file/a.wav fails, which alone could mean a new file. The
    // directory check then finds that "file" exists but is no directory.
    const struct {
        fs::path path;
        std::string error;
    } cases[] = {
        {dir_ / "ok.txt", ""},
        {"/dev/null", ""},
        {"/dev/stdout", ""},
        {dir_.path(), dir_.path().string() + ": is a directory"},
        {dir_ / "missing" / "a.wav",
         (dir_ / "missing" / "a.wav").string() + ": no directory " + (dir_ / "missing").string() +
             " (No such file or directory)"},
        {dir_ / "file" / "a.wav",
         (dir_ / "file" / "a.wav").string() + ": " + (dir_ / "file").string() + " is not a directory"},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckOutputPath(c.path), c.error) << c.path;
    // The constructor refuses these by itself, so a caller that skips CheckOutputPath() still gets
    // an error.
    EXPECT_THROW(OutputFile(dir_ / "missing" / "a.wav"), OutputError);
    EXPECT_THROW(OutputFile{dir_.path()}, OutputError);
    EXPECT_TRUE(fs::is_directory(dir_.path()));
}

TEST_F(OutputFileTest, SameOutputFileSeesThroughSpellingsLinksAndHardLinks) {
    Write(dir_ / "a.txt", "x");
    fs::create_hard_link(dir_ / "a.txt", dir_ / "hard.txt");
    fs::create_symlink("a.txt", dir_ / "soft.txt");
    EXPECT_TRUE(SameOutputFile(dir_ / "a.txt", dir_ / "." / "a.txt"));
    EXPECT_TRUE(SameOutputFile(dir_ / "a.txt", dir_ / "hard.txt"));
    EXPECT_TRUE(SameOutputFile(dir_ / "soft.txt", dir_ / "a.txt"));
    // Neither new.txt nor sub exists, so there is no inode to compare and the normalised names
    // have to match.
    EXPECT_TRUE(SameOutputFile(dir_ / "new.txt", dir_ / "sub" / ".." / "new.txt"));
    EXPECT_FALSE(SameOutputFile(dir_ / "a.txt", dir_ / "b.txt"));
    // Both sides name one device, yet a device has no identity, so naming it twice is no conflict.
    EXPECT_FALSE(SameOutputFile("/dev/null", "/dev/null"));
    EXPECT_FALSE(SameOutputFile("/dev/stdout", "/dev/stdout"));
}

TEST_F(OutputFileTest, TemporariesCarryThePidFitInANameAndThoseOfGoneProcessesAreSwept) {
    // A process that has ended: its id is free until reused, and nobody's temporary lives on.
    const pid_t gone = ::fork();
    // _exit() leaves at once, without running the test framework's exit handlers or removing the
    // scratch directory in the child.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = ".run.wav." + std::to_string(gone) + ".k3x9.tmp";
    const std::string living = ".run.wav." + std::to_string(::getppid()) + ".k3x9.tmp";
    // The last two only resemble temporaries: .notes.txt.tmp has no process id part, and 12x is
    // not a number. Both must survive the sweep.
    for (const std::string& name : {stale, living, std::string(".notes.txt.tmp"), std::string(".a.12x.zz.tmp")}) {
        Write(dir_ / name, "old");
    }
    fs::create_directory(dir_ / "sub");
    WriteOutputFile(dir_ / "sub" / "a.txt", "elsewhere");
    EXPECT_TRUE(fs::exists(dir_ / stale)) << "another directory's output leaves this one alone";
    // A legal 250-byte name: its temporary must still fit in 255 bytes.
    const std::string longName(250, 'n');
    // The first output opened in dir_ itself, so its constructor does the sweep. An earlier one
    // here would have used up the directory's only sweep, before the stale file was checked.
    OutputFile out(dir_ / longName);
    EXPECT_FALSE(fs::exists(dir_ / stale));
    EXPECT_TRUE(fs::exists(dir_ / living)) << "a living process's temporary stays";
    EXPECT_TRUE(fs::exists(dir_ / ".notes.txt.tmp"));
    EXPECT_TRUE(fs::exists(dir_ / ".a.12x.zz.tmp"));
    std::string temporary;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
        // The temporary starts with a dot and the shortened name, and it exists only until
        // commit(), so it is looked up while the output is open.
        if (e.path().filename().string().starts_with(".nnn")) temporary = e.path().filename().string();
    }
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_NE(temporary.find("." + std::to_string(::getpid()) + "."), std::string::npos) << temporary;
    out.write("x");
    out.commit();
    EXPECT_EQ(Read(dir_ / longName), "x");
}

TEST_F(OutputFileTest, NewFilesAreCreatedExclusivelyAndNeverThroughALink) {
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    WriteNewFile(dir_ / "a.png", bytes);
    EXPECT_EQ(Read(dir_ / "a.png"), "\x01\x02\x03");
    EXPECT_THROW(WriteNewFile(dir_ / "a.png", bytes), OutputError);
    Write(dir_ / "victim.txt", "keep");
    fs::create_symlink("victim.txt", dir_ / "b.png");
    fs::create_symlink("nowhere.txt", dir_ / "c.png");
    EXPECT_THROW(WriteNewFile(dir_ / "b.png", bytes), OutputError);
    // The dangling link is the harder case: a plain O_CREAT would follow it and create
    // nowhere.txt.
    EXPECT_THROW(WriteNewFile(dir_ / "c.png", bytes), OutputError);
    EXPECT_EQ(Read(dir_ / "victim.txt"), "keep");
    EXPECT_FALSE(fs::exists(dir_ / "nowhere.txt"));
}

TEST_F(OutputFileTest, ManyNamesAreCheckedOnceEachAndInputsAreNeverOutputs) {
    Write(dir_ / "in.ini", "x");
    fs::create_symlink("in.ini", dir_ / "link.ini");
    std::vector<fs::path> outputs;
    // None of these files exists, so each is identified by its canonical name.
    for (int i = 0; i < 3000; ++i) outputs.push_back(dir_ / ("shot" + std::to_string(i) + ".png"));
    const std::vector<fs::path> inputs{dir_ / "in.ini"};
    EXPECT_NO_THROW(CheckNamedOnce(inputs, outputs));
    // The link resolves to in.ini, which is an input, so the output would replace it under another
    // name.
    outputs.push_back(dir_ / "link.ini");
    EXPECT_THROW(CheckNamedOnce(inputs, outputs), OutputError);
    // Takes the place of the link, so the only conflict left is with shot7.png from the loop,
    // spelled differently.
    outputs.back() = dir_ / "." / "shot7.png";
    EXPECT_THROW(CheckNamedOnce(inputs, outputs), OutputError);
}

}  // namespace
}  // namespace xp
