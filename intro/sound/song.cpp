/*
 * Walks the song image once to find where each voice's notes and timbre events lie, then puts bank
 * references over the instrument names. ParseSong drives a SongWalk cursor over the header, the
 * tempo track and the voices in order, since a track's position is known only after the one before
 * it has been passed. Offsets and counts go into the voice states that playback reads; the events
 * themselves stay in the image. ResolveTimbres relies on those offsets and on a parsed bank, so it
 * comes after ParseSong.
 */
#include "intro/sound/song.h"

#include <algorithm>

#include "intro/intro.h"
#include "intro/sound/bank.h"

namespace intro {
namespace {

constexpr std::size_t kModeOffset = 53;
constexpr std::size_t kTempoTrack = 201;
constexpr std::size_t kTrackNameLength = 15;
constexpr std::size_t kTempoEventSize = 6;
// Volume and pitch events are only stepped over to reach the next voice.
constexpr std::size_t kVolumeEventSize = 6;
constexpr std::size_t kPitchEventSize = 6;
constexpr std::size_t kTimbreNameOffset = 2;

// A cursor over the song image that refuses to leave it.
class SongWalk {
public:
    explicit SongWalk(std::span<const std::uint8_t> image) : image_(image) {}

    // Comparing with the bytes left, rather than adding to at_ first, cannot overflow. A refused
    // skip leaves the cursor where it was.
    bool skip(std::size_t bytes) {
        if (bytes > image_.size() - at_) return fail();
        at_ += bytes;
        return true;
    }
    bool word(std::uint16_t& value) {
        if (image_.size() - at_ < 2) return fail();
        value = static_cast<std::uint16_t>(image_[at_] | (image_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    // Skips `count` records of `size` bytes; `count` becomes how many fit.
    bool records(std::uint16_t& count, std::size_t size) {
        // With 100 bytes left and 14-byte records, 7 fit: a larger count is cut to 7 and the
        // cursor moves 98 bytes.
        const std::size_t fit = (image_.size() - at_) / size;
        if (count > fit) {
            count = static_cast<std::uint16_t>(fit);
            at_ += fit * size;
            return fail();
        }
        at_ += std::size_t{count} * size;
        return true;
    }
    // A track of counted events: a name, a 16-bit count, the events.
    bool countedTrack(std::size_t eventSize) {
        std::uint16_t count = 0;
        return skip(kTrackNameLength) && word(count) && records(count, eventSize);
    }
    std::uint16_t at() const { return static_cast<std::uint16_t>(at_); }
    bool ok() const { return ok_; }

private:
    bool fail() {
        ok_ = false;
        return false;
    }
    std::span<const std::uint8_t> image_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Note scan: events are counted past until their durations reach the track
// length (none when the length, taken as signed, is 0 or less).
bool ScanNotes(SongWalk& walk, std::uint16_t totalTicks) {
    if (static_cast<std::int16_t>(totalTicks) <= 0) return true;
    // Events of duration 0 do not move the sum, so a track of nothing else is scanned up to the
    // image's end.
    std::uint16_t sum = 0;
    while (sum < totalTicks) {
        std::uint16_t note = 0, duration = 0;
        if (!walk.word(note) || !walk.word(duration)) return false;
        sum = static_cast<std::uint16_t>(sum + duration);
    }
    return true;
}

// Fills `r` as it goes, so when it returns false the tracks found up to then still stand.
bool ParseVoice(SongWalk& walk, VoicePlayState& r) {
    std::uint16_t totalTicks = 0;
    if (!walk.skip(kTrackNameLength) || !walk.word(totalTicks)) return false;
    r.totalTicks = totalTicks;
    // Set before the scan, so a voice without notes ends with noteEnd equal to noteStart.
    r.noteStart = r.noteNext = r.noteEnd = walk.at();
    const bool notesWhole = ScanNotes(walk, totalTicks);
    // A partial event at the image's end is not a note.
    r.noteEnd = static_cast<std::uint16_t>(r.noteStart + (walk.at() - r.noteStart) / kNoteEventSize * kNoteEventSize);
    if (!notesWhole) return false;

    std::uint16_t timbres = 0;
    if (!walk.skip(kTrackNameLength) || !walk.word(timbres)) return false;
    r.timbreStart = r.timbreNext = walk.at();
    // `timbres` may be lowered to what fits, so it is stored before the result is tested.
    const bool timbresWhole = walk.records(timbres, kTimbreEventSize);
    r.timbreCount = timbres;
    if (!timbresWhole) return false;
    return walk.countedTrack(kVolumeEventSize) && walk.countedTrack(kPitchEventSize);
}

}  // namespace

void ParseSong(Intro& intro) {
    SongState& song = intro.sound.song;
    const std::span<const std::uint8_t> image = song.songImage;
    intro.sound.fm.songMode = image[kModeOffset];

    SongWalk walk(image);
    bool whole = walk.skip(kTempoTrack);
    std::uint16_t tempoEvents = 0;
    whole = whole && walk.word(tempoEvents) && walk.records(tempoEvents, kTempoEventSize);
    for (VoicePlayState& r : song.voices) {
        // Clears the last parse's values first. Once `whole` is false it stays false, and the
        // remaining voices keep empty tracks at the point where the walk stopped.
        r = VoicePlayState{};
        r.noteStart = r.noteNext = r.noteEnd = r.timbreStart = r.timbreNext = walk.at();
        if (whole) whole = ParseVoice(walk, r);
    }
    song.parsedLength = walk.at();
}

void ResolveTimbres(Intro& intro) {
    SongState& song = intro.sound.song;
    for (const VoicePlayState& r : song.voices) {
        for (std::size_t k = 0; k < r.timbreCount; ++k) {
            const std::size_t event = r.timbreStart + k * kTimbreEventSize;
            BankName name{};
            std::copy_n(&song.songImage[event + kTimbreNameOffset], kBankNameLength, name.begin());
            const std::optional<InstrumentRef> found = FindInstrument(intro, name);
            // The name goes back as the lookup left it, in upper case; the reference must be
            // written after this, or the name would cover it.
            std::copy_n(name.begin(), kBankNameLength, &song.songImage[event + kTimbreNameOffset]);
            // The bit's index is the event's offset in the image, the same value playback holds in
            // timbreNext.
            song.timbreResolved.set(event, found.has_value());
            if (!found) continue;
            // Low byte first, as playback reads it back.
            song.songImage[event + kTimbreNameOffset] = static_cast<std::uint8_t>(*found);
            song.songImage[event + kTimbreNameOffset + 1] = static_cast<std::uint8_t>(*found >> 8);
        }
    }
}

}  // namespace intro
