/*
 * Writes a Score out as the bytes of a ROL song. BuildRolImage calls an append-only writer field
 * by field, so the order of its calls is the file layout and nothing is patched afterwards. It
 * checks no values and relies on the ranges the score parser has enforced.
 */
#include "tools/sound/rol_image.h"

#include <bit>
#include <string>

namespace sound_tools {
namespace {

constexpr std::size_t kTrackNameSize = 15;
constexpr std::size_t kSignatureSize = 40;
constexpr std::size_t kEditorDataSize = 128;

class ImageWriter {
public:
    void Byte(unsigned value) { bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF)); }
    // Low byte first: 784 (0x0310) becomes 10 03. Bits above the 16th are dropped.
    void Word(unsigned value) {
        Byte(value);
        Byte(value >> 8);
    }
    void Float(float value) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        Word(bits & 0xFFFF);
        Word(bits >> 16);
    }
    // Fills up with NULs and cuts a text that is longer than size.
    void Text(const std::string& text, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) Byte(i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
    }
    // The count goes first, then 6 bytes for each event.
    void Levels(const std::vector<LevelEvent>& events) {
        Word(static_cast<unsigned>(events.size()));
        for (const LevelEvent& event : events) {
            Word(event.tick);
            Float(event.value);
        }
    }
    // Empties the writer by moving its buffer out, so it has to be the last call.
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::vector<std::uint8_t> BuildRolImage(const Score& score) {
    ImageWriter out;
    out.Word(0);
    out.Word(4);
    out.Text(score.signature, kSignatureSize);
    out.Word(static_cast<unsigned>(score.ticksPerBeat));
    out.Word(static_cast<unsigned>(score.beatsPerMeasure));
    out.Word(static_cast<unsigned>(score.editorScaleVertical));
    out.Word(static_cast<unsigned>(score.editorScaleHorizontal));
    out.Byte(0);
    // The enumerator's number goes straight into the file, so SongMode must keep 0 for rhythm and
    // 1 for melodic.
    out.Byte(static_cast<unsigned>(score.mode));
    out.Text("", kEditorDataSize);
    out.Text("Tempo", kTrackNameSize);
    out.Float(score.tempo);
    out.Levels(score.tempoEvents);

    for (const VoiceTrack& voice : score.voices) {
        const std::string number = std::to_string(voice.number - 1);  // the editor counts voices from 0
        out.Text("Voix " + number, kTrackNameSize);
        out.Word(static_cast<unsigned>(voice.length));
        // No count precedes the notes. A reader can find their end only by adding durations up to
        // the length, which is why the parser insists that the two agree.
        for (const NoteEvent& note : voice.notes) {
            out.Word(note.note);
            out.Word(note.duration);
        }
        out.Text("Timbre " + number, kTrackNameSize);
        out.Word(static_cast<unsigned>(voice.timbres.size()));
        for (const TimbreEvent& timbre : voice.timbres) {
            out.Word(timbre.tick);
            // Copied byte by byte, not as a string, because the field may hold more text after its
            // first NUL.
            for (const std::uint8_t c : timbre.field) out.Byte(c);
            out.Byte(0);
            out.Word(0);
        }
        out.Text("Volume " + number, kTrackNameSize);
        out.Levels(voice.volumes);
        out.Text("Pitch " + number, kTrackNameSize);
        out.Levels(voice.pitches);
    }
    return out.Take();
}

}  // namespace sound_tools
