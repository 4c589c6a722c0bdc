/*
 * Exercises the DOS file and vector calls on a powered-on machine. The file tests work on a
 * temporary host directory that is built anew for each test and removed afterwards, with one file
 * outside the current directory as a target for names and links that try to leave it. Results are
 * checked as a program would see them: carry, error code, handle and position, along with the
 * virtual time charged and the number of files left open.
 */
#include "pc/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// A machine whose current directory is a fresh host directory:
//   run/standard.bnk  (100 bytes 0, 1, 2, ...)   run/SUB/x   parent/secret
class DosFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string, which
        // afterwards holds the real path.
        std::string pattern = (fs::temp_directory_path() / "xp_dos_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        run_ = root_ / "run";
        fs::create_directories(run_ / "SUB");
        std::vector<char> bytes(100);
        // Byte i has the value i, so a byte that is read back tells which position it came from.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
        write(run_ / "standard.bnk", bytes);
        write(run_ / "SUB" / "x", {'x'});
        write(root_ / "secret", {'s'});
        machine_.powerOn();
        machine_.dos().setCurrentDirectory(run_);
    }
    void TearDown() override {
        std::error_code ignored;
        // Only one test creates this file; for the others the call fails and the error is dropped.
        fs::permissions(run_ / "readonly.bin", fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }
    static void write(const fs::path& file, const std::vector<char>& bytes) {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    Dos& dos() { return machine_.dos(); }

    fs::path root_, run_;
    Machine machine_;
};

TEST_F(DosFiles, NamesThatLeaveTheCurrentDirectoryAreNotFound) {
    // The last two names are an existing file with a separator added: the separator alone is
    // enough for a refusal.
    const char* names[] = {
        "..",    "../secret", "..\\secret", "\\secret", "/etc/passwd", "C:standard.bnk", "C:\\x",         "a:\\x",
        "sub/x", "SUB\\X",    "",           ".",        "missing.x",   "standard.bnk/",  "standard.bnk\\"};
    for (const char* name : names) {
        const DosResult r = dos().open(name, 0);
        EXPECT_TRUE(r.carry) << '"' << name << '"';
        EXPECT_EQ(r.error(), DosError::FileNotFound) << '"' << name << '"';
    }
    // A refused open must not use up a handle.
    EXPECT_EQ(dos().openFileCount(), 0u);
}

TEST_F(DosFiles, NamesMatchWhateverTheCase) {
    for (const char* name : {"STANDARD.BNK", "standard.bnk", "Standard.Bnk"}) {
        const DosResult r = dos().open(name, 2);
        ASSERT_TRUE(r.ok()) << name;
        // Starts at a value other than the file's first byte, 0, so the check below fails if
        // nothing is read.
        std::uint8_t byte = 0xFF;
        EXPECT_EQ(dos().read(r.ax, &byte, 1).ax, 1) << name;
        EXPECT_EQ(byte, 0) << name;
        EXPECT_TRUE(dos().close(r.ax).ok()) << name;
    }
}

TEST_F(DosFiles, AccessModesOnWritableReadOnlyAndDirectory) {
    write(run_ / "readonly.bin", {'r'});
    // With no write bit left for anyone, the file counts as read-only to DOS even when the tests
    // run as a superuser.
    fs::permissions(run_ / "readonly.bin", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct Case {
        const char* name;
        std::uint8_t mode;
        bool ok;
        DosError error;
    } cases[] = {
        {"standard.bnk", 0, true, {}},
        {"standard.bnk", 1, true, {}},
        {"standard.bnk", 2, true, {}},
        {"standard.bnk", 0x42, true, {}},  // sharing bits ignored
        {"standard.bnk", 3, false, DosError::InvalidAccessCode},
        {"readonly.bin", 0, true, {}},
        {"readonly.bin", 1, false, DosError::AccessDenied},
        {"readonly.bin", 2, false, DosError::AccessDenied},
        {"SUB", 0, false, DosError::AccessDenied},
        {"sub", 2, false, DosError::AccessDenied},
    };
    for (const Case& c : cases) {
        // Only bits 0-2 select the access: 0x42 & 7 is 2 and opens, while 3 is refused before the
        // name is looked at. The error field of a case matters only when the open is expected to
        // fail.
        const DosResult r = dos().open(c.name, c.mode);
        EXPECT_EQ(r.ok(), c.ok) << c.name << " mode " << int{c.mode};
        if (r.ok()) {
            dos().close(r.ax);
        } else {
            EXPECT_EQ(r.error(), c.error) << c.name << " mode " << int{c.mode};
        }
    }
    // Opened at the end, so tellg gives the size.
    std::ifstream in(run_ / "standard.bnk", std::ios::binary | std::ios::ate);
    EXPECT_EQ(in.tellg(), 100) << "opening for writing must not change the file";
}

TEST_F(DosFiles, LoadBankSequenceSeeksToTheEndReadsAllAndCloses) {
    const DosResult opened = dos().open("STANDARD.BNK", 2);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.ax, Dos::kFirstHandle);
    // Seeking to the end is how a program learns the file size; it then has to seek back to 0
    // before reading.
    const DosResult end = dos().seek(opened.ax, 2, 0);
    ASSERT_TRUE(end.ok());
    EXPECT_EQ(end.position(), 100u);
    EXPECT_EQ(dos().seek(opened.ax, 0, 0).position(), 0u);

    // Larger than the file, so that the read comes up short: 128 bytes requested, 100 delivered.
    std::uint8_t buffer[128] = {};
    const Nanoseconds before = machine_.now();
    const DosResult got = dos().read(opened.ax, buffer, 128);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.ax, 100);
    EXPECT_EQ(buffer[99], 99);
    // The disk time is charged for bytes delivered, not requested: 100 * 1,000 ns on top of the
    // call cost.
    EXPECT_GE(machine_.now() - before, machine_.profile().biosCallNs + 100 * Dos::kDiskByteNs);
    EXPECT_EQ(dos().read(opened.ax, buffer, 10).ax, 0) << "at the end a read gives 0 bytes";

    EXPECT_TRUE(dos().close(opened.ax).ok());
    // Closing frees the slot, so the same handle number is refused from then on.
    EXPECT_EQ(dos().close(opened.ax).error(), DosError::InvalidHandle);
    EXPECT_EQ(dos().read(opened.ax, buffer, 1).error(), DosError::InvalidHandle);
}

TEST_F(DosFiles, SeekOriginsAndBadSeeks) {
    const std::uint16_t h = dos().open("standard.bnk", 0).ax;
    // The steps build on each other: 100 - 10 = 90 from the end, then 90 + 5 = 95 from the current
    // position.
    EXPECT_EQ(dos().seek(h, 2, -10).position(), 90u);
    EXPECT_EQ(dos().seek(h, 1, 5).position(), 95u);
    EXPECT_EQ(dos().seek(h, 0, 300).position(), 300u) << "past the end is allowed";
    EXPECT_EQ(dos().seek(h, 0, -1).error(), DosError::InvalidFunction);
    EXPECT_EQ(dos().seek(h, 3, 0).error(), DosError::InvalidFunction);
    // Origin 1 with offset 0 moves nothing and so reports the current position, still 300 after
    // both refusals.
    EXPECT_EQ(dos().seek(h, 1, 0).position(), 300u) << "a refused seek keeps the position";
    std::uint8_t byte = 0;
    EXPECT_EQ(dos().seek(h, 2, -1).position(), 99u);
    EXPECT_EQ(dos().read(h, &byte, 1).ax, 1);
    EXPECT_EQ(byte, 99);
}

TEST_F(DosFiles, OnlyRegularFilesBeneathTheDirectoryOpenAndNothingBlocks) {
    // The FIFO has no writer, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((run_ / "fifo.bnk").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", run_ / "zero.bnk");
    fs::create_symlink(root_ / "secret", run_ / "out.bnk");  // absolute, out of the directory
    fs::create_symlink("../secret", run_ / "up.bnk");        // relative, out of the directory
    fs::create_symlink("standard.bnk", run_ / "in.bnk");     // to a file of the directory
    // The name "SUB/x" itself is refused for its separator, but a link may lead there because its
    // target stays beneath the directory.
    fs::create_symlink("SUB/x", run_ / "deeper.bnk");        // to a file below it
    const struct {
        const char* name;
        bool ok;
        DosError error;
    } cases[] = {
        {"fifo.bnk", false, DosError::AccessDenied},  // would block for good if opened for reading
        {"zero.bnk", false, DosError::FileNotFound},  // a device, and out of the directory
        {"out.bnk", false, DosError::FileNotFound},
        {"up.bnk", false, DosError::FileNotFound},
        {"in.bnk", true, {}},
        {"deeper.bnk", true, {}},
    };
    for (const auto& c : cases) {
        const DosResult r = dos().open(c.name, 0);
        EXPECT_EQ(r.ok(), c.ok) << c.name;
        if (r.ok()) {
            // The size shows which file the link reached: 100 bytes for standard.bnk, 1 byte for
            // SUB/x.
            EXPECT_EQ(dos().seek(r.ax, 2, 0).position(), std::string(c.name) == "in.bnk" ? 100u : 1u) << c.name;
            dos().close(r.ax);
        } else {
            EXPECT_EQ(r.error(), c.error) << c.name;
        }
    }
    EXPECT_EQ(dos().openFileCount(), 0u);
}

TEST_F(DosFiles, SizesOf4GiBAndMoreAreNotTakenModulo32Bits) {
    // The low 32 bits of these sizes are 0 and 100, which is what a truncated position would show.
    for (const std::uint64_t size : {std::uint64_t{1} << 32, (std::uint64_t{1} << 32) + 100}) {
        { std::ofstream(run_ / "huge.bin"); }
        fs::resize_file(run_ / "huge.bin", size);  // sparse: no disk space used
        const std::uint16_t h = dos().open("huge.bin", 0).ax;
        EXPECT_EQ(dos().seek(h, 2, 0).position(), 0xFFFFFFFFu) << size;
        EXPECT_EQ(dos().seek(h, 0, 0).position(), 0u);
        std::uint8_t buffer[16] = {1};
        // The file has far more than 16 bytes, so a full read is expected even though its size
        // does not fit in 32 bits.
        EXPECT_EQ(dos().read(h, buffer, 16).ax, 16) << size;
        dos().close(h);
    }
}

TEST_F(DosFiles, FifteenHandlesFromFiveThenTooManyOpenFiles) {
    std::vector<std::uint16_t> handles;
    // Twenty handles less the five standard ones leave 15 slots, numbered 5 to 19.
    for (int i = 0; i < 15; ++i) {
        const DosResult r = dos().open("standard.bnk", 0);
        ASSERT_TRUE(r.ok()) << "open " << i;
        handles.push_back(r.ax);
    }
    EXPECT_EQ(handles.front(), 5);
    EXPECT_EQ(handles.back(), 19);
    EXPECT_EQ(dos().open("standard.bnk", 0).error(), DosError::TooManyOpenFiles);
    // A handle from the middle, so that reuse of the freed slot can be told from simply taking the
    // next number.
    dos().close(12);
    EXPECT_EQ(dos().open("standard.bnk", 0).ax, 12) << "the lowest free handle is reused";
}

TEST_F(DosFiles, TerminateClosesFilesAndCarriesTheExitCode) {
    dos().open("standard.bnk", 0);
    try {
        // Leaves by throwing ProgramExit, so the line after it runs only if terminate returned.
        dos().terminate(42);
        FAIL() << "terminate returned";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.code, 42);
    }
    EXPECT_EQ(dos().openFileCount(), 0u);
}

TEST(Dos, VectorsGetAndSetAndInt21PointsAtDos) {
    Machine m;
    m.powerOn();
    EXPECT_EQ(m.dos().getVector(0x21), kDosEntry);
    // Power-on has to do both: set the vector and define code at its address, or a jump through
    // INT 21h would throw.
    EXPECT_TRUE(m.cpu().isCode(kDosEntry));
    const FarPtr handler{0x1234, 0x5678};
    // Taken after the first getVector, so the time checked below covers one setVector and one
    // getVector, two charged calls.
    const Nanoseconds before = m.now();
    m.dos().setVector(0x09, handler);
    EXPECT_EQ(m.memory().vector(0x09), handler);
    EXPECT_EQ(m.dos().getVector(0x09), handler);
    EXPECT_GE(m.now() - before, 2 * m.profile().biosCallNs);
}

}  // namespace
}  // namespace pc
