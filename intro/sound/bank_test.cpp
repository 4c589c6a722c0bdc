/*
 * Checks the instrument bank from two sides. Tests on built-in or hand-built images cover the name
 * scan, the place of the data section and the lookup, while the BankFile tests put real files into
 * a temporary directory and check which bytes LoadBank lets into the image. The order is load,
 * parse, find: ParseBank works on whatever image is present, and FindInstrument sees only the
 * parsed tables.
 */
#include "intro/sound/bank.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "host/run/session.h"
#include "intro/intro.h"
#include "intro/sound/music.h"
#include "intro/sound/song.h"
#include "intro/sound/sound_test_support.h"
#include "pc/dos.h"
#include "pc/opl.h"

namespace intro {
namespace {

// Cuts the text at nine bytes and fills shorter names with NULs. A nine-letter name therefore has
// no NUL, and the lookup then compares by position alone.
BankName Name(const char* text) {
    BankName name{};
    std::memcpy(name.data(), text, std::min(std::strlen(text), name.size()));
    return name;
}

// Works on its own copy of the name, so the caller never sees it upper-cased. The names in the
// bank's table are still changed.
std::optional<InstrumentRef> Find(Intro& intro, const char* text) {
    BankName name = Name(text);
    return FindInstrument(intro, name);
}

// What a lookup of one name must give: the index stored in its name entry, and the 30 bytes at
// that place of the instrument table.
struct BuiltInInstrument {
    const char* name;
    std::uint16_t index;
    std::array<std::uint8_t, 30> record;
};

TEST(Bank, BuiltInBankHas192EntriesAndTheSongsSevenInstruments) {
    const BuiltInInstrument instruments[] = {
        {"bells", 16, {0x00, 0x00, 0x01, 0x07, 0x04, 0x0F, 0x06, 0x00, 0x02, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x01,
                       0x00, 0x02, 0x04, 0x0F, 0x07, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00}},
        {"accordn", 2, {0x00, 0x00, 0x01, 0x04, 0x07, 0x0F, 0x00, 0x01, 0x02, 0x0B, 0x0F, 0x00, 0x00, 0x00, 0x01,
                        0x00, 0x01, 0x04, 0x05, 0x00, 0x01, 0x02, 0x0B, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00}},
        {"marimba1", 75, {0x00, 0x00, 0x01, 0x05, 0x05, 0x0D, 0x02, 0x00, 0x0A, 0x05, 0x0E, 0x00, 0x00, 0x00, 0x01,
                          0x00, 0x01, 0x2F, 0x0F, 0x01, 0x00, 0x09, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
        {"harp2", 56, {0x00, 0x00, 0x02, 0x02, 0x00, 0x0F, 0x05, 0x00, 0x05, 0x05, 0x19, 0x00, 0x00, 0x00, 0x01,
                       0x02, 0x01, 0x3B, 0x0F, 0x05, 0x00, 0x06, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
        {"bassharp", 11, {0x00, 0x00, 0x01, 0x00, 0x07, 0x0F, 0x00, 0x00, 0x09, 0x01, 0x2D, 0x01, 0x01, 0x00, 0x01,
                          0x00, 0x01, 0x6E, 0x0F, 0x07, 0x00, 0x02, 0x03, 0x00, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00}},
        {"flute", 45, {0x00, 0x00, 0x02, 0x01, 0x03, 0x07, 0x01, 0x01, 0x04, 0x07, 0x03, 0x00, 0x00, 0x00, 0x00,
                       0x02, 0x02, 0x00, 0x06, 0x01, 0x01, 0x05, 0x07, 0x0D, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"piano1", 95, {0x00, 0x00, 0x00, 0x0A, 0x00, 0x02, 0x09, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x01,
                        0x00, 0x09, 0xDE, 0x01, 0x0A, 0x00, 0x03, 0x07, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
    };
    testing::SoundFixture f;
    ParseBank(*f.intro);
    const BankState& bank = f.intro->sound.bank;
    EXPECT_EQ(bank.instrumentCount, 192);
    // The 192 names end at 28 + 192 * 12 = 2332, which leaves 5764 of the 8096 bytes: room for 192
    // records of 30 bytes, with 4 over. A data section taken from another start would shift the
    // record bytes compared below.
    EXPECT_EQ(bank.instrumentRecords, 192);
    for (const BuiltInInstrument& i : instruments) {
        SCOPED_TRACE(i.name);
        const std::optional<InstrumentRef> ref = Find(*f.intro, i.name);
        ASSERT_TRUE(ref.has_value());
        EXPECT_EQ(*ref, i.index);
        EXPECT_EQ(bank.instrumentTable[*ref].bytes, i.record);
    }
}

// Marks byte 10 with a number, so that a test can tell which record was copied to which place.
InstrumentRecord Numbered(std::uint8_t k) {
    InstrumentRecord r;
    r.bytes[10] = k;
    return r;
}

TEST(Bank, LaterRecordWithIndex256EndsTheScanThere) {
    testing::SoundFixture f;
    // 256 is 100h, and the scan looks at the low byte alone, which is 0. As the fourth entry it
    // ends the scan, so D is not reached either, although its own index is an ordinary one.
    testing::LoadBankImage(*f.intro,
                           testing::BuildBank({{"A", 0}, {"B", 1}, {"C", 2}, {"LATE", 256}, {"D", 3}},
                                              {Numbered(0), Numbered(1), Numbered(2), Numbered(3)}));
    ParseBank(*f.intro);
    const BankState& bank = f.intro->sound.bank;
    EXPECT_EQ(bank.instrumentCount, 3);
    EXPECT_FALSE(Find(*f.intro, "LATE").has_value());
    EXPECT_FALSE(Find(*f.intro, "D").has_value());
    // The data section is taken to start at the record that ended the scan.
    EXPECT_EQ(bank.instrumentTable[0].bytes[0], 0x00);
    // Instrument 0 now holds the name entry itself: the index 256 with its low byte first, then a
    // byte the parser skips, then the name from byte 3 on.
    EXPECT_EQ(bank.instrumentTable[0].bytes[1], 0x01);
    EXPECT_EQ(bank.instrumentTable[0].bytes[3], 'L');
}

TEST(Bank, IndexOf256OrMoreRefersToItsLowByte) {
    testing::SoundFixture f;
    testing::LoadBankImage(*f.intro,
                           testing::BuildBank({{"FIRST", 0x101}, {"SECOND", 0x200}, {"THIRD", 2}},
                                              {Numbered(10), Numbered(11), Numbered(12)}));
    ParseBank(*f.intro);
    ASSERT_EQ(f.intro->sound.bank.instrumentCount, 1) << "index 200h is 0 in its low byte: the scan ends";
    // The first record's 0 does not end the scan.
    testing::LoadBankImage(*f.intro,
                           testing::BuildBank({{"ZERO", 0x100}, {"ONE", 0x201}, {"TWO", 0x302}},
                                              {Numbered(10), Numbered(11), Numbered(12)}));
    ParseBank(*f.intro);
    // The low bytes are 0, 1 and 2. The scan stops after the third entry because the data section
    // that follows begins with a 0 byte.
    ASSERT_EQ(f.intro->sound.bank.instrumentCount, 3);
    for (std::uint8_t k = 0; k < 3; ++k) {
        const char* names[] = {"ZERO", "ONE", "TWO"};
        const std::optional<InstrumentRef> ref = Find(*f.intro, names[k]);
        ASSERT_EQ(ref, InstrumentRef{k});
        // The low byte picks the record: index 201h gives 1, which is the record marked 11.
        EXPECT_EQ(f.intro->sound.bank.instrumentTable[*ref].bytes[10], 10 + k);
    }
}

TEST(Bank, FreeEntriesAreFoundByName) {
    testing::SoundFixture f;
    // The third value is the only mark that sets the free entry apart. ParseBank copies just the
    // index byte and the name of an entry, so the mark has no effect on the lookup.
    testing::LoadBankImage(*f.intro, testing::BuildBank({{"USED", 0, 1}, {"FREE", 1, 0}}, {Numbered(0), Numbered(1)}));
    ParseBank(*f.intro);
    EXPECT_EQ(Find(*f.intro, "FREE"), InstrumentRef{1});
}

TEST(Bank, LookupIgnoresCaseAndUpperCasesBothNamesInPlace) {
    testing::SoundFixture f;
    testing::LoadBankImage(*f.intro, testing::BuildBank({{"Bells", 0}, {"harp2", 1}}, {Numbered(0), Numbered(1)}));
    ParseBank(*f.intro);
    BankName song = Name("harp2");
    // Upper-casing runs over all nine bytes while the comparison stops at the NUL. The leftovers
    // are therefore changed but cannot spoil the match.
    song[6] = 'r';  // leftover letters after the NUL
    song[7] = 'p';
    EXPECT_EQ(FindInstrument(*f.intro, song), InstrumentRef{1});
    BankName expected = Name("HARP2");
    expected[6] = 'R';
    expected[7] = 'P';
    EXPECT_EQ(song, expected);
    // BELLS did not match, yet it is upper-cased too, because each entry is changed before it is
    // compared. Entries behind the match would keep their case.
    EXPECT_EQ(f.intro->sound.bank.bankNameTable[0].name, Name("BELLS"));
    EXPECT_EQ(f.intro->sound.bank.bankNameTable[1].name, Name("HARP2"));
    // Nine letters and no NUL: all nine compared.
    EXPECT_FALSE(Find(*f.intro, "harp2xxxx").has_value());
}

TEST(Bank, EmptyNameMatchesTheFirstEmptyEntry) {
    testing::SoundFixture f;
    testing::LoadBankImage(*f.intro,
                           testing::BuildBank({{"ONE", 0}, {"", 2}, {"", 1}}, {Numbered(0), Numbered(1), Numbered(2)}));
    // Two names that both begin with a NUL are equal at the first position. The search stops at
    // the first such entry, whose index is 2, and does not reach the one with index 1.
    ParseBank(*f.intro);
    EXPECT_EQ(Find(*f.intro, ""), InstrumentRef{2});
}

TEST(Bank, IndexNotBelowTheRecordsFindsNoInstrument) {
    testing::SoundFixture f;
    // No more records are copied than there are names, here two, so index 9 is refused whatever
    // bytes follow in the image.
    testing::LoadBankImage(*f.intro, testing::BuildBank({{"LOW", 0}, {"HIGH", 9}}, {Numbered(0), Numbered(1)}));
    ParseBank(*f.intro);
    EXPECT_EQ(Find(*f.intro, "LOW"), InstrumentRef{0});
    EXPECT_FALSE(Find(*f.intro, "HIGH").has_value());
}

// Not a bank at all: no 0 index byte anywhere. The scan stops at the end of
// the image (or of the name table) and only whole records are copied.
TEST(Bank, ScanThatReachesTheImageEndStopsThere) {
    testing::SoundFixture f;
    f.intro->sound.bank.bankImage.fill('a');
    ParseBank(*f.intro);
    const BankState& bank = f.intro->sound.bank;
    // 500 entries end at 28 + 500 * 12 = 6028, well before the image's 8096 bytes, so here the
    // room in the name table stops the scan.
    EXPECT_EQ(bank.instrumentCount, 500);
    // The remaining 2068 bytes hold 68 whole records; the 28 bytes left over are not copied.
    EXPECT_EQ(bank.instrumentRecords, (8096 - 28 - 500 * 12) / 30);
    EXPECT_FALSE(Find(*f.intro, "AAAAAAAAA").has_value()) << "index 61h is beyond the 68 records";
    // The lookup above found nothing but had already upper-cased this entry, which the scan had
    // stored as nine small letters.
    EXPECT_EQ(bank.bankNameTable[0].name, Name("AAAAAAAAA"));
}

// --- standard.bnk through DOS ----------------------------------------------

class BankFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs side by side apart, which matters because
        // TearDown deletes the whole directory.
        directory = std::filesystem::temp_directory_path() /
            ("bank_test_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
    }
    void TearDown() override {
        std::error_code ignored;
        // Gives back the rights that the read-only case takes away. The file may also be missing,
        // and passing an error code keeps that from throwing.
        std::filesystem::permissions(directory / "standard.bnk", std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(directory, ignored);
    }
    void writeFile(const std::vector<std::uint8_t>& bytes, const char* name = "standard.bnk") {
        // The stream replaces old content and closes on return, so the bytes are in the file
        // before LoadBank opens it.
        std::ofstream out(directory / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::uint8_t> readFile() {
        std::ifstream in(directory / "standard.bnk", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path directory;
};

struct FileCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// File contents from a whole bank to plain noise, both shorter and longer than the image.
std::vector<FileCase> FileCases() {
    std::vector<FileCase> cases;
    const std::vector<std::uint8_t> bank = testing::NumberedBank(40);
    cases.push_back({"a bank of 40", bank});
    cases.push_back({"empty", {}});
    cases.push_back({"one byte", {7}});
    // Cuts after 0 to 40 whole name entries, at 28, 40 and so on up to 508. The image keeps its
    // built-in bytes behind the cut, so the parser runs from the file's entries into those.
    for (std::size_t end = 28; end <= 28 + 12 * 40; end += 12) {
        cases.push_back({"cut at " + std::to_string(end), {bank.begin(), bank.begin() + static_cast<long>(end)}});
    }
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(1);
    std::vector<std::uint8_t> noise(6000);
    for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
    cases.push_back({"random bytes", noise});
    std::vector<std::uint8_t> big(1 << 20);
    // 7 is odd, so the pattern passes through all 256 byte values before it repeats. A read from a
    // wrong place in the file shows unless it is off by a multiple of 256.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + 1);
    cases.push_back({"1 MB", big});
    return cases;
}

// Whatever standard.bnk holds, the image takes its first bytes (up to the
// image's size) over the built-in bank, the file stays as it was, and the
// music starts and plays on.
TEST_F(BankFile, AnyFileIsReadIntoTheImageAndTheMusicRunsOn) {
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.name);
        writeFile(c.bytes);
        // A new fixture for each case, so that bytes loaded by the last one are not taken for the
        // built-in bank.
        testing::SoundFixture f;
        f.machine.dos().setCurrentDirectory(directory);
        // Has to be a copy taken before the load, as LoadBank writes over the image in place.
        const auto builtIn = f.intro->sound.bank.bankImage;
        LoadBank(*f.intro);
        const auto& image = f.intro->sound.bank.bankImage;
        const std::size_t n = std::min(c.bytes.size(), image.size());
        EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.begin() + static_cast<long>(n), image.begin()));
        // What the file does not cover must be untouched: the one-byte file changes image[0] and
        // leaves the other 8095 bytes.
        EXPECT_TRUE(
            std::equal(builtIn.begin() + static_cast<long>(n), builtIn.end(), image.begin() + static_cast<long>(n)));
        ParseBank(*f.intro);
        ParseSong(*f.intro);
        StartMusic(*f.intro);
        // The scene frames normally set this flag; no scene runs here, so the test sets it before
        // stepping the song.
        f.intro->sequence.sequencer.songRunning = 1;
        for (int tick = 0; tick < 400; ++tick) SongStep(*f.intro);
        EXPECT_EQ(f.machine.dos().openFileCount(), 0u);
        EXPECT_EQ(readFile(), c.bytes) << "the file is never written";
    }
}

TEST_F(BankFile, WithoutTheFileTheBuiltInBankStays) {
    // A file under another name shows that the open goes by name. When it fails, LoadBank returns
    // before it touches the image.
    writeFile({1, 2, 3}, "other.bnk");
    testing::SoundFixture f;
    f.machine.dos().setCurrentDirectory(directory);
    const auto builtIn = f.intro->sound.bank.bankImage;
    LoadBank(*f.intro);
    EXPECT_EQ(f.intro->sound.bank.bankImage, builtIn);
}

// LoadBank asks for read and write access although it only reads, and so a file that may not be
// written is refused like a directory.
TEST_F(BankFile, ADirectoryOrAReadOnlyFileIsNotOpened) {
    for (bool asDirectory : {true, false}) {
        SCOPED_TRACE(asDirectory ? "directory" : "read-only file");
        // Both passes use the same name, so the directory made by the first has to go before the
        // file can be written.
        std::filesystem::remove_all(directory / "standard.bnk");
        if (asDirectory) {
            std::filesystem::create_directory(directory / "standard.bnk");
        } else {
            writeFile(testing::NumberedBank(3));
            std::filesystem::permissions(directory / "standard.bnk", std::filesystem::perms::owner_read);
        }
        testing::SoundFixture f;
        f.machine.dos().setCurrentDirectory(directory);
        const auto builtIn = f.intro->sound.bank.bankImage;
        LoadBank(*f.intro);
        EXPECT_EQ(f.intro->sound.bank.bankImage, builtIn);
        EXPECT_EQ(f.machine.dos().openFileCount(), 0u);
    }
}

// Files the host can make that no DOS disk holds: a FIFO (whose blocking
// open once hung the intro for good), a link out of the run's directory, and
// banks of 4 GiB and more (whose size was taken modulo 2^32).
TEST_F(BankFile, FifosLinksOutAndHugeFilesAreTakenSafely) {
    // Lies one level above the directory that DOS is given, so a link to it from there leads
    // outside.
    std::ofstream(directory / "outside.bnk", std::ios::binary) << "OUTSIDE";
    const std::filesystem::path run = directory / "run";
    std::filesystem::create_directories(run);
    // Frees the name for the next case. mkfifo and create_symlink fail on a name that exists, and
    // a stream opened on the old link would write through it into outside.bnk.
    const auto fresh = [&] {
        std::filesystem::remove(run / "standard.bnk");
        return run / "standard.bnk";
    };
    const auto loaded = [&] {
        testing::SoundFixture f;
        f.machine.dos().setCurrentDirectory(run);
        LoadBank(*f.intro);
        EXPECT_EQ(f.machine.dos().openFileCount(), 0u);
        // The second image comes from a fixture that loads nothing, so it is the built-in bank to
        // compare with.
        return std::make_pair(f.intro->sound.bank.bankImage, testing::SoundFixture().intro->sound.bank.bankImage);
    };
    {
        SCOPED_TRACE("fifo");
        // Mode 0600 lets the owner read and write, so the refusal cannot come from missing rights.
        ASSERT_EQ(::mkfifo(fresh().c_str(), 0600), 0);
        const auto [image, builtIn] = loaded();
        EXPECT_EQ(image, builtIn);
    }
    {
        SCOPED_TRACE("link out of the directory");
        std::filesystem::create_symlink(directory / "outside.bnk", fresh());
        const auto [image, builtIn] = loaded();
        EXPECT_EQ(image, builtIn);
    }
    // Cut to 32 bits these sizes would be 0 and 100, so the load would read nothing or just 100
    // bytes.
    for (const std::uintmax_t size : {std::uintmax_t{1} << 32, (std::uintmax_t{1} << 32) + 100}) {
        SCOPED_TRACE(size);
        {
            std::ofstream out(fresh(), std::ios::binary);
            out << "HUGE";
        }
        std::filesystem::resize_file(run / "standard.bnk", size);  // sparse
        const auto [image, builtIn] = loaded();
        EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "HUGE");
        // The unwritten part of the file reads as zeros. A load that stopped early would leave
        // built-in bytes behind the point where it ended.
        EXPECT_TRUE(std::all_of(image.begin() + 4, image.end(), [](std::uint8_t b) { return b == 0; }))
            << "the whole image is read, as from any file longer than it";
    }
}

// The whole intro with a FIFO for its bank: it plays on and the time limit ends it.
TEST_F(BankFile, AFifoForTheBankDoesNotHangTheIntro) {
    ASSERT_EQ(::mkfifo((directory / "standard.bnk").c_str(), 0600), 0);
    host::SessionOptions options;
    options.workingDirectory = directory;
    options.maxSeconds = 3;
    // The captured writes are the evidence that music played, so capturing has to be on before the
    // session is made.
    options.captureOpl = true;
    host::Session session(host::ProgramInfo{"INTRO", &intro::Run}, options);
    const host::SessionResult result = session.run();
    // Reaching the time limit shows that the intro was still running after 3 seconds and that the
    // session could end it.
    EXPECT_EQ(result.end, host::SessionEnd::TimeLimit);
    EXPECT_FALSE(session.machine().opl()->capturedWrites().empty()) << "the music runs with the built-in bank";
}

}  // namespace
}  // namespace intro
